#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Vector3.h"

class dtNavMesh;

namespace sq {

struct NavMeshBuildSettings;
struct NavMeshGeometry;

// A baked mesh as Detour stores it: the tile grid and one data blob per tile
// that has any walkable ground. Plain bytes, so a bake can be kept and reused.
struct NavMeshTiles {
    Vector3 origin = Vector3::zero();  // corner of tile (0, 0)
    float tileWidth = 0;               // m, along x and z
    int32_t maxTiles = 0;
    int32_t maxPolys = 0;  // per tile
    std::vector<std::vector<unsigned char>> tiles;

    bool empty() const { return tiles.empty(); }
};

struct NavMeshDeleter {
    void operator()(dtNavMesh* mesh) const noexcept;
};
using NavMeshHandle = std::unique_ptr<dtNavMesh, NavMeshDeleter>;

// Recast's pipeline, tile by tile: rasterise, filter what an agent cannot
// stand on or under, erode by the agent radius, partition, trace contours,
// make polygons and their height detail.
class NavMeshBaker {
public:
    static NavMeshTiles Bake(const NavMeshGeometry& geometry, const NavMeshBuildSettings& settings);
    // The queryable mesh; null (with an error logged) if the tiles do not fit together.
    static NavMeshHandle Assemble(const NavMeshTiles& tiles);
    // Identifies what a bake depends on: the triangles and the settings.
    static uint64_t ContentHash(const NavMeshGeometry& geometry, const NavMeshBuildSettings& settings);
    // Flag of every polygon an agent may walk on (Detour's default filter needs one).
    static constexpr unsigned short kWalkFlag = 1;
};

}  // namespace sq
