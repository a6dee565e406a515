#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Debug.h"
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
    // Per tile: a hash of everything its bake read (the grid, the settings and
    // the triangles that touch it), so a later bake can keep what is unchanged.
    std::vector<uint64_t> inputs;

    bool empty() const { return tiles.empty(); }
};

// How a bake runs. None of these change what it makes.
struct NavMeshBakeOptions {
    int threads = 1;  // tiles baked at once (the calling thread is one of them)
    // An earlier bake: a tile whose input is unchanged is taken from it, not baked again.
    const NavMeshTiles* previous = nullptr;
    // Polygons one tile may hold; a tile with more is left out (the rest of
    // the mesh stands). 0: as many as the tile grid's polygon ids allow.
    int maxTilePolys = 0;
    // Checked between tiles; once set, the bake stops and its result is to be dropped.
    const std::atomic<bool>* cancel = nullptr;
    // When given, what the bake has to report goes here, in tile order,
    // instead of to the log (a bake on a worker thread; the log is the main thread's).
    std::vector<std::pair<LogType, std::string>>* report = nullptr;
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
    // Tiles are baked in parallel as `options` allow; the result is the same
    // byte for byte however many threads bake it.
    static NavMeshTiles Bake(const NavMeshGeometry& geometry, const NavMeshBuildSettings& settings,
                             const NavMeshBakeOptions& options = {});
    // The queryable mesh; null (with an error logged) if the tiles do not fit together.
    static NavMeshHandle Assemble(const NavMeshTiles& tiles);
    // Identifies what a bake depends on: the triangles and the settings.
    static uint64_t ContentHash(const NavMeshGeometry& geometry, const NavMeshBuildSettings& settings);
    // Flag of every polygon an agent may walk on (Detour's default filter needs one).
    static constexpr unsigned short kWalkFlag = 1;
};

}  // namespace sq
