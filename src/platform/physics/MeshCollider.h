#pragma once

#include <vector>

#include "platform/physics/Collider.h"

namespace sq {

// A shape made of triangles: `vertices` in the object's frame and
// `triangles`, three indices into them per triangle. As static scenery or on
// a kinematic body any mesh works; a moving (dynamic) body needs `convex`,
// which uses the convex hull of the vertices instead.
class MeshCollider : public Collider {
public:
    std::vector<Vector3> vertices;
    std::vector<int32_t> triangles;
    bool convex = false;

    // Replaces the mesh; the physics shape is rebuilt before the next step.
    void SetMesh(std::vector<Vector3> newVertices, std::vector<int32_t> newTriangles);
    // Call after editing `vertices` or `triangles` in place.
    void RefreshShape() { ++revision_; }

    ColliderGeometry geometry() const override;
    static void Reflect(Reflector& r);

protected:
    Bounds ComputeBounds(const ShapePose& p) const override;
    Vector3 ComputeClosestPoint(const ShapePose& p, Vector3 point) const override;

private:
    uint32_t revision_ = 0;
};

}  // namespace sq
