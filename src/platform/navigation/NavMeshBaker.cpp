/*
 * Turns a triangle scene into Detour navigation tiles with Recast, and such tiles into a queryable
 * mesh. Bake clamps the settings, lays a grid over the scene, sorts triangles into the tiles they
 * touch and hashes each tile's input. A tile whose hash matches an earlier bake is copied; the
 * calling thread and its helpers send the others through BuildTile, writing only to the job they
 * claimed. Messages and blobs are collected in grid order after the join, so thread timing does
 * not affect their order. Assemble copies the blobs into a dtNavMesh. ContentHash also seeds the
 * per-tile hashes.
 */
#include "platform/navigation/NavMeshBaker.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>

#include "platform/core/Debug.h"
#include "platform/navigation/NavMeshBuildSettings.h"
#include "platform/navigation/NavMeshGeometry.h"

namespace sq {

namespace {

// Cells per tile side. Big enough that the border every tile rasterises
// twice stays a small share of the work, small enough that a tile's polygon
// mesh stays far below Recast's 16-bit vertex limit.
constexpr int kTileCells = 128;
// Detour identifies a polygon by tile, polygon and salt bits in 32; at least
// ten must remain for the salt.
constexpr int kRefBits = 22;
constexpr float kMaxEdgeLength = 12.0f;     // m: long contour edges get split
constexpr float kMaxSimplification = 1.3f;  // cells a contour may stray from the voxels
constexpr int kMinRegionCells = 8 * 8;      // smaller islands are dropped
constexpr int kMergeRegionCells = 20 * 20;  // smaller regions merge into neighbours
// These two are factors of the cell size and cell height: at 1/6 m and 0.1 m cells, height is
// sampled every 1 m and may be off by 0.1 m.
constexpr float kDetailSampleCells = 6.0f;
constexpr float kDetailMaxErrorCells = 1.0f;

// Keeps Recast's complaints for the bake's report; its progress chatter is dropped.
class BakeContext final : public rcContext {
public:
    BakeContext() : rcContext(true) {}
    std::vector<std::string> errors;

protected:
    // Runs on whichever thread bakes the tile, so it only collects; bakeOne moves the lines into
    // the job's report.
    void doLog(const rcLogCategory category, const char* msg, const int len) override
    {
        if (category == RC_LOG_ERROR)
            errors.push_back("Navigation bake: " + std::string(msg, static_cast<size_t>(len)));
    }
};

// FNV-1a, the hash of every key the bake makes.
struct Fnv {
    uint64_t h = 1469598103934665603ull;
    // Carries on from the current h, so the order of the calls matters, and two calls give the
    // same hash as one call over the joined bytes.
    void Mix(const void* data, size_t size)
    {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) {
            h ^= p[i];
            h *= 1099511628211ull;
        }
    }
    // Hashes the raw bytes of the object, so a type with padding must not be passed; arrays such
    // as bmin are taken whole.
    template <class T>
    void Mix(const T& value)
    {
        Mix(&value, sizeof(T));
    }
};

// Each Recast type has its own free function. Held in a unique_ptr with these, the intermediate
// results are released on every early return of BuildTile.
struct HeightfieldFree {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactFree {
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContourFree {
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyMeshFree {
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct DetailFree {
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

// Smallest number of bits whose power of two is at least v, which is how many bits Detour spends
// on v ids: 1 gives 0, 4096 gives 12, 4097 gives 13.
int NextPow2Bits(unsigned v)
{
    int bits = 0;
    while ((1u << bits) < v)
        ++bits;
    return bits;
}

// Filled in by Bake before the threads start and only read after that, so the workers share it
// without a lock.
struct TileGrid {
    rcConfig cfg{};  // shared part; bounds are set per tile
    float bmin[3], bmax[3];
    float tileWorld = 0, borderWorld = 0;
    int width = 0, height = 0;  // tiles along x and z
};

// One tile: the triangles that touch it (with the border) in, Detour's tile blob out.
bool BuildTile(BakeContext& ctx, const TileGrid& grid, int tx, int tz, const NavMeshGeometry& geometry,
               const std::vector<int>& triangles, const std::vector<unsigned char>& areas,
               const NavMeshBuildSettings& settings, std::vector<unsigned char>& out, int& polyCount)
{
    // The tile gets its own copy because the bounds differ per tile while the grid is shared
    // between threads. With 21.33 m tiles and a 1 m border, tile 1 spans 20.33 to 43.67 m from the
    // grid corner.
    rcConfig cfg = grid.cfg;
    cfg.bmin[0] = grid.bmin[0] + static_cast<float>(tx) * grid.tileWorld - grid.borderWorld;
    // Height bounds are the whole scene's, so neighbouring tiles round heights to the same cell
    // boundaries and their edges meet.
    cfg.bmin[1] = grid.bmin[1];
    cfg.bmin[2] = grid.bmin[2] + static_cast<float>(tz) * grid.tileWorld - grid.borderWorld;
    cfg.bmax[0] = grid.bmin[0] + static_cast<float>(tx + 1) * grid.tileWorld + grid.borderWorld;
    cfg.bmax[1] = grid.bmax[1];
    cfg.bmax[2] = grid.bmin[2] + static_cast<float>(tz + 1) * grid.tileWorld + grid.borderWorld;

    // Only the index triples are gathered; they still point into the full vertex array, which is
    // why that whole array goes to the rasteriser.
    std::vector<int> tris;
    std::vector<unsigned char> triAreas;
    tris.reserve(triangles.size() * 3);
    triAreas.reserve(triangles.size());
    for (int t : triangles) {
        tris.insert(tris.end(), geometry.triangles.begin() + 3 * t, geometry.triangles.begin() + 3 * t + 3);
        triAreas.push_back(areas[static_cast<size_t>(t)]);
    }

    std::unique_ptr<rcHeightfield, HeightfieldFree> solid(rcAllocHeightfield());
    if (!solid ||
        !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
        return false;
    }
    // The climb passed here lets a walkable surface stay walkable when it merges with a blocked
    // one whose top is within that many cells.
    if (!rcRasterizeTriangles(&ctx, geometry.vertices.data(), geometry.vertexCount(), tris.data(),
                              triAreas.data(), static_cast<int>(triAreas.size()), *solid,
                              cfg.walkableClimb)) {
        return false;
    }
    // Kerbs and steps within the climb are walkable; ledges and spans without
    // headroom are not.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    // These two must come after the low-hanging filter, which can turn blocked spans walkable
    // again and would undo their work.
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    std::unique_ptr<rcCompactHeightfield, CompactFree> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
        return false;
    // The compact field holds all that the later steps need, so the larger voxel field is freed
    // early; several tiles may be in memory at once.
    solid.reset();
    // Erosion comes before partitioning, so regions and polygons already keep the agent's radius
    // from walls and an agent can be treated as a point.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return false;
    // Watershed partitioning: the cleanest polygons for open terrain with
    // scattered obstacles, which is what the levels are made of.
    if (!rcBuildDistanceField(&ctx, *chf)) return false;
    // Watershed reads the distance field built just above. Cells in the border get no polygons;
    // they only make the erosion and the regions near the edge come out right.
    if (!rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) return false;

    std::unique_ptr<rcContourSet, ContourFree> contours(rcAllocContourSet());
    if (!contours || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours))
        return false;
    if (contours->nconts == 0) return true;  // nothing walkable here

    std::unique_ptr<rcPolyMesh, PolyMeshFree> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *pmesh)) return false;
    // The detail step samples heights from the compact field again, so chf has to live until here.
    std::unique_ptr<rcPolyMeshDetail, DetailFree> dmesh(rcAllocPolyMeshDetail());
    if (!dmesh ||
        !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh)) {
        return false;
    }
    if (pmesh->npolys == 0) return true;
    // The half cell the grid was lowered by (see Bake).
    const float drop = 0.5f * cfg.ch;
    // Detail vertices are world positions while polygon vertices are cell offsets from bmin, so
    // both the vertices and the bounds must be lowered, or the two surfaces would part.
    for (int i = 0; i < dmesh->nverts; ++i)
        dmesh->verts[3 * i + 1] -= drop;
    pmesh->bmin[1] -= drop;
    pmesh->bmax[1] -= drop;
    for (int i = 0; i < pmesh->npolys; ++i) {
        // Detour's default filter skips a polygon whose flags are 0, so without this no path would
        // be found on the mesh.
        pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? NavMeshBaker::kWalkFlag : 0;
    }

    dtNavMeshCreateParams params{};
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    // Detour wants these three in metres, so they come from the settings and not from cfg, which
    // holds them in cells.
    params.walkableHeight = settings.agentHeight;
    params.walkableRadius = settings.agentRadius;
    params.walkableClimb = settings.agentClimb;
    params.tileX = tx;
    // Detour's tile y is the second horizontal axis, which is z here.
    params.tileY = tz;
    params.tileLayer = 0;
    // Recast has already taken the border off the polygon mesh's bounds, so these are the tile's
    // own corners and line up with the grid Assemble sets up.
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;

    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size)) {
        ctx.errors.push_back("Navigation bake: tile (" + std::to_string(tx) + ", " + std::to_string(tz) +
                             ") could not be made into navigation data");
        return false;
    }
    // The blob is copied out because Detour allocated it and it must go back through dtFree.
    // Returns that leave out empty while reporting success mean a tile without walkable ground.
    out.assign(data, data + size);
    dtFree(data);
    polyCount = pmesh->npolys;
    return true;
}

// Called by Bake on its own thread only; workers store their lines in the job instead. Without a
// report list, anything that is not an error is logged as a warning.
void Report(const NavMeshBakeOptions& options, LogType type, std::string line)
{
    if (options.report) {
        options.report->emplace_back(type, std::move(line));
    } else if (type == LogType::Error) {
        Debug::LogError(line);
    } else {
        Debug::LogWarning(line);
    }
}

}  // namespace

// Defined here because the header only forward-declares dtNavMesh.
void NavMeshDeleter::operator()(dtNavMesh* mesh) const noexcept
{
    dtFreeNavMesh(mesh);
}

NavMeshTiles NavMeshBaker::Bake(const NavMeshGeometry& geometry, const NavMeshBuildSettings& requested,
                                const NavMeshBakeOptions& options)
{
    NavMeshTiles result;
    std::string problems;
    // From here on only the clamped copy is used; the divisions by cell size and cell height below
    // rely on neither being zero.
    const NavMeshBuildSettings settings = requested.Sanitized(&problems);
    if (!problems.empty()) Report(options, LogType::Warning, "Navigation bake settings out of range: " + problems);
    if (geometry.empty()) return result;

    TileGrid grid;
    rcCalcBounds(geometry.vertices.data(), geometry.vertexCount(), grid.bmin, grid.bmax);
    // Headroom above the highest surface, so an agent standing there is inside the grid.
    grid.bmax[1] += settings.agentHeight;
    // Recast puts a surface on the cell boundary at or above it, so the mesh
    // floats up to a cell height over the ground, and a surface at a round
    // height (a floor at y = 0) falls right on a boundary where float rounding
    // picks the cell. Half a cell lower, the grid keeps such surfaces mid-cell;
    // the tiles are then lowered by the same half cell (BuildTile), which puts
    // them back on the ground: exactly for round heights, within half a cell
    // for any other.
    grid.bmin[1] -= 0.5f * settings.cellHeight;

    rcConfig& cfg = grid.cfg;
    cfg.cs = settings.cellSize;
    cfg.ch = settings.cellHeight;
    cfg.walkableSlopeAngle = settings.agentMaxSlope;
    // Rounding goes against the agent: height and radius up, climb down. The default settings give
    // 20 cells of headroom, 4 of climb and 3 of radius.
    cfg.walkableHeight = static_cast<int>(std::ceil(settings.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(settings.agentClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(settings.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(kMaxEdgeLength / cfg.cs);
    cfg.maxSimplificationError = kMaxSimplification;
    // Region limits count cells, so their ground area follows the cell size: 64 cells of 1/6 m are
    // about 1.8 m². Recast spares small regions that touch the tile border, as they may go on in
    // the next tile.
    cfg.minRegionArea = kMinRegionCells;
    cfg.mergeRegionArea = kMergeRegionCells;
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    // The border must be wider than the erosion, so that a wall just outside the tile eats into it
    // exactly as it does in the neighbouring tile.
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.detailSampleDist = cfg.cs * kDetailSampleCells;
    cfg.detailSampleMaxError = cfg.ch * kDetailMaxErrorCells;

    // Recast stores span heights in a limited number of bits; with the usual 13 and 0.1 m cells
    // the scene may be about 819 m tall.
    if ((grid.bmax[1] - grid.bmin[1]) / cfg.ch > static_cast<float>(RC_SPAN_MAX_HEIGHT)) {
        Report(options, LogType::Error,
               "Navigation bake: the scene is " + std::to_string(grid.bmax[1] - grid.bmin[1]) +
                   " m tall, more than a cell height of " + std::to_string(cfg.ch) + " m can span; no navigation mesh");
        return result;
    }

    // A huge world gets bigger tiles rather than running out of polygon ids.
    int tileCells = kTileCells;
    int tileBits = 0;
    // Doubles the tile side until at most 4096 tiles remain or it reaches 1024 cells. A 2000 m
    // square at 1/6 m cells needs 94 x 94 tiles (14 bits) at 128 cells, then 47 x 47 = 2209 (12
    // bits) at 256, and stops.
    for (;;) {
        grid.tileWorld = static_cast<float>(tileCells) * cfg.cs;
        grid.width = std::max(1, static_cast<int>(std::ceil((grid.bmax[0] - grid.bmin[0]) / grid.tileWorld)));
        grid.height =
            std::max(1, static_cast<int>(std::ceil((grid.bmax[2] - grid.bmin[2]) / grid.tileWorld)));
        tileBits = NextPow2Bits(static_cast<unsigned>(grid.width * grid.height));
        if (tileBits <= 12 || tileCells >= 1024) break;
        tileCells *= 2;
    }
    cfg.tileSize = tileCells;
    // The voxel grid includes the border on both sides: 128 + 2 * 6 = 140 cells with the default
    // settings.
    cfg.width = cfg.height = tileCells + 2 * cfg.borderSize;
    grid.borderWorld = static_cast<float>(cfg.borderSize) * cfg.cs;
    // What the tile number leaves of the shared bits goes to polygons: 12 tile bits leave 10, or
    // 1024 polygons per tile. Fewer than 8 happens only when the largest tiles still number more
    // than 16384.
    const int polyBits = kRefBits - tileBits;
    if (polyBits < 8) {
        Report(options, LogType::Error,
               "Navigation bake: the scene needs " + std::to_string(grid.width * grid.height) +
                   " tiles, more than one navigation mesh can address; no navigation mesh");
        return result;
    }

    // Walkable means facing up within the slope limit, on a source that carries agents.
    const int triangleCount = geometry.triangleCount();
    // Triangles start out unwalkable and stay in the list that way: a wall or steep slope must
    // still be rasterised to block the ground beneath and beside it.
    std::vector<unsigned char> areas(static_cast<size_t>(triangleCount), RC_NULL_AREA);
    const float walkableY = std::cos(settings.agentMaxSlope * RC_PI / 180.0f);
    std::vector<std::vector<int>> perTile(static_cast<size_t>(grid.width * grid.height));
    const float* v = geometry.vertices.data();
    for (int t = 0; t < triangleCount; ++t) {
        const float* a = v + 3 * geometry.triangles[3 * t];
        const float* b = v + 3 * geometry.triangles[3 * t + 1];
        const float* c = v + 3 * geometry.triangles[3 * t + 2];
        if (geometry.walkable[static_cast<size_t>(t)]) {
            float e0[3], e1[3], n[3];
            rcVsub(e0, b, a);
            rcVsub(e1, c, a);
            // The winding decides which side is up: a triangle seen from below has a negative y
            // here and fails. At 45 degrees the unit normal's y must exceed about 0.707.
            rcVcross(n, e0, e1);
            const float len = std::sqrt(rcVdot(n, n));
            // A triangle without area has no normal; the length test avoids dividing by zero and
            // leaves it unwalkable.
            if (len > 0 && n[1] / len > walkableY) areas[static_cast<size_t>(t)] = RC_WALKABLE_AREA;
        }
        // Widening by the border puts a triangle into each tile whose border it reaches. With
        // 21.33 m tiles and a 1 m border, one from x = 20.5 to 21 becomes 19.5 to 22 and goes to
        // tiles 0 and 1.
        const float minX = std::min({a[0], b[0], c[0]}) - grid.bmin[0] - grid.borderWorld;
        const float maxX = std::max({a[0], b[0], c[0]}) - grid.bmin[0] + grid.borderWorld;
        const float minZ = std::min({a[2], b[2], c[2]}) - grid.bmin[2] - grid.borderWorld;
        const float maxZ = std::max({a[2], b[2], c[2]}) - grid.bmin[2] + grid.borderWorld;
        // At the scene's edge the widened range leaves the grid: a triangle at x = 0 gives tile
        // -1, which is clamped to 0.
        const int x0 = std::clamp(static_cast<int>(std::floor(minX / grid.tileWorld)), 0, grid.width - 1);
        const int x1 = std::clamp(static_cast<int>(std::floor(maxX / grid.tileWorld)), 0, grid.width - 1);
        const int z0 = std::clamp(static_cast<int>(std::floor(minZ / grid.tileWorld)), 0, grid.height - 1);
        const int z1 = std::clamp(static_cast<int>(std::floor(maxZ / grid.tileWorld)), 0, grid.height - 1);
        for (int z = z0; z <= z1; ++z) {
            for (int x = x0; x <= x1; ++x)
                perTile[static_cast<size_t>(z * grid.width + x)].push_back(t);
        }
    }

    const int idPolys = 1 << polyBits;
    // The caller may lower the limit but not raise it past the ids, since Detour could not address
    // the extra polygons.
    const int budget = options.maxTilePolys > 0 ? std::min(options.maxTilePolys, idPolys) : idPolys;

    // What every tile's bake reads besides its triangles.
    Fnv gridKey;
    // Empty geometry leaves just the tiling constants and the settings in this hash. The bounds
    // follow, so a scene that grows or shrinks gives all its tiles new keys.
    gridKey.Mix(ContentHash(NavMeshGeometry{}, settings));
    gridKey.Mix(grid.bmin);
    gridKey.Mix(grid.bmax);
    gridKey.Mix(grid.tileWorld);
    gridKey.Mix(tileCells);
    // ContentHash does not cover the polygon limit, so it is mixed in here; a tile kept under one
    // limit is not reused under another.
    gridKey.Mix(budget);

    // Work and result of one tile. A single thread fills each job, and the jobs vector does not
    // change size once the threads run.
    struct TileBake {
        int x = 0, z = 0;
        uint64_t input = 0;
        std::vector<unsigned char> blob;
        std::vector<std::pair<LogType, std::string>> report;
    };
    std::vector<TileBake> jobs;
    // This order, row by row along z, is also the order of the tiles and messages in the result.
    for (int z = 0; z < grid.height; ++z) {
        for (int x = 0; x < grid.width; ++x) {
            const auto& triangles = perTile[static_cast<size_t>(z * grid.width + x)];
            if (triangles.empty()) continue;
            TileBake job;
            job.x = x;
            job.z = z;
            Fnv key = gridKey;
            key.Mix(x);
            key.Mix(z);
            for (int t : triangles) {
                // Vertex positions are hashed rather than indices, so adding geometry elsewhere,
                // which shifts the indices, leaves this tile's key alone. The order of its
                // triangles does count.
                for (int k = 0; k < 3; ++k)
                    key.Mix(v + 3 * geometry.triangles[static_cast<size_t>(3 * t + k)], 3 * sizeof(float));
                key.Mix(areas[static_cast<size_t>(t)]);
            }
            job.input = key.h;
            jobs.push_back(std::move(job));
        }
    }

    // Tiles an earlier bake made from the very same input.
    std::vector<const std::vector<unsigned char>*> kept(jobs.size(), nullptr);
    if (const NavMeshTiles* previous = options.previous) {
        for (size_t j = 0; j < jobs.size(); ++j) {
            // Checks both lengths, so a tile without a stored hash is just not reused. The pointer
            // refers into the previous bake, which must stay unchanged until this one ends.
            for (size_t i = 0; i < previous->inputs.size() && i < previous->tiles.size(); ++i) {
                if (previous->inputs[i] == jobs[j].input) {
                    kept[j] = &previous->tiles[i];
                    break;
                }
            }
        }
    }

    // Reads shared data and writes only to its job; the context is local, so messages of tiles
    // baked at the same time do not mix.
    auto bakeOne = [&](TileBake& job) {
        BakeContext ctx;
        int polys = 0;
        const auto& triangles = perTile[static_cast<size_t>(job.z * grid.width + job.x)];
        const std::string tile = "tile (" + std::to_string(job.x) + ", " + std::to_string(job.z) + ")";
        const bool built = BuildTile(ctx, grid, job.x, job.z, geometry, triangles, areas, settings, job.blob, polys);
        for (std::string& e : ctx.errors)
            job.report.emplace_back(LogType::Error, std::move(e));
        if (!built) {
            job.blob.clear();
            job.report.emplace_back(LogType::Error, "Navigation bake: " + tile + " failed; agents cannot walk there");
        } else if (!job.blob.empty() && polys > budget) {
            // One tile too detailed loses that tile, not the whole mesh.
            job.report.emplace_back(LogType::Error, "Navigation bake: " + tile + " has " + std::to_string(polys) +
                                                        " polygons, more than a tile may hold (" +
                                                        std::to_string(budget) + "); agents cannot walk there");
            job.blob.clear();
        }
    };
    std::atomic<size_t> next{0};
    auto work = [&] {
        // The atomic counter hands each index to one thread, so slow tiles do not hold up the
        // others as a fixed split would.
        for (size_t j = next++; j < jobs.size(); j = next++) {
            if (options.cancel && options.cancel->load()) return;
            if (kept[j]) {
                jobs[j].blob = *kept[j];
            } else {
                bakeOne(jobs[j]);
            }
        }
    };
    size_t fresh = 0;
    for (const auto* k : kept)
        fresh += k ? 0 : 1;
    // The calling thread works too, hence one less: 5 fresh tiles and 4 threads give 3 helpers.
    // When all tiles are kept there is nothing to bake and no helper starts.
    const size_t helpers = std::min(fresh, static_cast<size_t>(std::max(options.threads, 1))) - (fresh > 0 ? 1 : 0);
    {
        std::vector<std::thread> threads;
        threads.reserve(helpers);
        for (size_t i = 0; i < helpers; ++i)
            threads.emplace_back(work);
        work();
        for (std::thread& t : threads)
            t.join();
    }
    // A cancelled run may have left jobs unfinished, so an empty result is returned instead of a
    // mesh with holes.
    if (options.cancel && options.cancel->load()) return result;

    for (TileBake& job : jobs) {
        for (auto& [type, line] : job.report)
            Report(options, type, std::move(line));
        // Tiles that failed or have no walkable ground are left out, hash included, to keep both
        // lists in step. The next bake therefore tries them again.
        if (job.blob.empty()) continue;
        result.tiles.push_back(std::move(job.blob));
        result.inputs.push_back(job.input);
    }
    result.origin = {grid.bmin[0], grid.bmin[1], grid.bmin[2]};
    result.tileWidth = grid.tileWorld;
    // Counts all grid places, not just the stored tiles, and maxPolys is the full id range rather
    // than the budget; Detour derives its bit split from these two.
    result.maxTiles = grid.width * grid.height;
    result.maxPolys = idPolys;
    return result;
}

NavMeshHandle NavMeshBaker::Assemble(const NavMeshTiles& tiles)
{
    // A bake without walkable ground gives null with no log entry.
    if (tiles.empty()) return nullptr;
    NavMeshHandle mesh(dtAllocNavMesh());
    if (!mesh) return nullptr;
    dtNavMeshParams params{};
    params.orig[0] = tiles.origin.x;
    params.orig[1] = tiles.origin.y;
    params.orig[2] = tiles.origin.z;
    params.tileWidth = params.tileHeight = tiles.tileWidth;
    params.maxTiles = tiles.maxTiles;
    params.maxPolys = tiles.maxPolys;
    if (dtStatusFailed(mesh->init(&params))) {
        Debug::LogError("Navigation mesh: tile grid of " + std::to_string(tiles.maxTiles) +
                        " tiles not accepted");
        return nullptr;
    }
    for (const auto& blob : tiles.tiles) {
        const int size = static_cast<int>(blob.size());
        // With DT_TILE_FREE_DATA the mesh frees the tile's memory itself through dtFree, so it
        // needs a dtAlloc copy and cannot borrow the vector's bytes.
        auto* data = static_cast<unsigned char*>(dtAlloc(blob.size(), DT_ALLOC_PERM));
        if (!data) return nullptr;
        std::memcpy(data, blob.data(), blob.size());
        if (dtStatusFailed(mesh->addTile(data, size, DT_TILE_FREE_DATA, 0, nullptr))) {
            // A refused tile was not taken over and must be freed here; tiles added before it go
            // when the handle releases the mesh.
            dtFree(data);
            Debug::LogError("Navigation mesh: a tile does not fit the mesh; no navigation mesh");
            return nullptr;
        }
    }
    return mesh;
}

uint64_t NavMeshBaker::ContentHash(const NavMeshGeometry& geometry, const NavMeshBuildSettings& settings)
{
    // Over the bytes that decide the bake, with the tiling constants in
    // front so that a change of those invalidates old hashes too.
    Fnv fnv;
    auto mix = [&fnv](const void* data, size_t size) { fnv.Mix(data, size); };
    const int32_t constants[] = {
        3, kTileCells, kMinRegionCells, kMergeRegionCells, DT_VERTS_PER_POLYGON, DT_NAVMESH_VERSION};
    mix(constants, sizeof(constants));
    // Values are listed one by one, so a new setting or constant that affects the bake must be
    // added here by hand, or stale results would match. Settings are hashed as given, without
    // clamping.
    const float values[] = {settings.agentRadius,   settings.agentHeight, settings.agentClimb,
                            settings.agentMaxSlope, settings.cellSize,    settings.cellHeight,
                            kMaxEdgeLength,         kMaxSimplification,   kDetailSampleCells,
                            kDetailMaxErrorCells};
    mix(values, sizeof(values));
    mix(geometry.vertices.data(), geometry.vertices.size() * sizeof(float));
    mix(geometry.triangles.data(), geometry.triangles.size() * sizeof(int));
    mix(geometry.walkable.data(), geometry.walkable.size());
    return fnv.h;
}

}  // namespace sq
