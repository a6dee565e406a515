#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Vector3.h"

namespace sq {

// The world-space triangles a bake rasterises, gathered from every enabled
// NavMeshSource. Walkable triangles are front-facing when their vertices run
// clockwise seen from above (the engine's left-handed convention).
struct NavMeshGeometry {
    std::vector<float> vertices;    // x, y, z per vertex (m)
    std::vector<int> triangles;     // three vertex indices per triangle
    std::vector<uint8_t> walkable;  // per triangle: 1 may carry agents, 0 only blocks them

    int AddVertex(const Vector3& v)
    {
        vertices.insert(vertices.end(), {v.x, v.y, v.z});
        return static_cast<int>(vertices.size() / 3) - 1;
    }
    void AddTriangle(int a, int b, int c, bool canWalk)
    {
        triangles.insert(triangles.end(), {a, b, c});
        walkable.push_back(canWalk ? 1 : 0);
    }
    int vertexCount() const { return static_cast<int>(vertices.size() / 3); }
    int triangleCount() const { return static_cast<int>(walkable.size()); }
    bool empty() const { return walkable.empty(); }
};

}  // namespace sq
