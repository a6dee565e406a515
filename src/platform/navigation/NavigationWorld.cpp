#include "platform/navigation/NavigationWorld.h"

#include <DetourAlloc.h>
#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <future>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/Format.h"
#include "platform/core/GameObject.h"
#include "platform/core/Mathf.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshBaker.h"
#include "platform/navigation/NavMeshBuildSettings.h"
#include "platform/navigation/NavMeshCache.h"
#include "platform/navigation/NavMeshGeometry.h"
#include "platform/navigation/NavMeshSource.h"
#include "platform/navigation/NavMeshSurface.h"

namespace sq {

namespace {

constexpr int kQueryNodes = 8192;    // A* nodes for the world's own searches
constexpr int kMaxPathPolys = 1024;  // polygons in a searched path
constexpr int kMinCrowdCapacity = 64;
// Neighbours and walls are looked for this many radii around an agent: two
// seconds ahead at walking pace. The search costs in proportion to its area
// times the crowd's density, so it is the first thing a big crowd pays for.
constexpr float kQueryRangeRadii = 8.0f;
// Each agent shortcuts its corridor by line of sight once in this many frames
// (staggered over the crowd): a raycast per agent per frame is among the
// crowd's dearest work, and a path does not go stale in a tenth of a second.
constexpr uint32_t kVisibilityPeriod = 8;
// An agent with no stopping distance still has to arrive somewhere: the
// crowd slows down in proportion to the distance left and would never get there.
constexpr float kArrivalSlack = 0.05f;
// How far an arrived agent may be pushed (by others) before it walks back.
constexpr float kRearmDistance = 0.25f;
// A transform that moved further than this along the ground since the agent
// put it was moved by someone else; height is the mesh's business (a game
// that snaps its walkers to the terrain moves them up and down every frame).
constexpr float kMovedSqr = 1e-6f;
// A move along the ground further than this (m, squared) is a teleport: the
// agent is put down anew and plans again. Shorter ones it follows in place.
constexpr float kTeleportSqr = 1.0f;
// A goal that moved less than this (m, squared) since the last request is
// followed by sliding the path's end, not by a new search.
constexpr float kSlideGoalSqr = 4.0f;
// A destination within this (m, squared) of the one the agent has is the same one.
constexpr float kSameGoalSqr = 1e-4f;
// Agents sharing a goal stand around it: one within this many of its own
// diameters of the goal, against one that has arrived there, has arrived too.
constexpr float kQueueDiameters = 4.0f;
// Below this speed (m/s) the direction of travel is noise, so the agent does not turn.
constexpr float kTurnMinSpeedSqr = 1e-4f;
// Squared cosine of the angle (about 0.02 degrees) within which an agent already faces its way.
constexpr float kFacingCosSqr = 0.9999999f;
// The passes over the agents ask for memory a few agents ahead: the agents
// are scattered over the heap and the crowd's update between the passes has
// pushed them out of the cache. An agent's own lines come first; its
// transform and crowd record a few agents later, once its line has arrived
// to say where they are; the end of its corridor (a path of its own on the
// heap) later still, once the record has.
constexpr size_t kAgentAhead = 8;
constexpr size_t kRecordAhead = 4;
constexpr size_t kPathAhead = 2;
// Navigation steps between a change of the sources during play and its mesh
// going in place (0.1 s at 60 frames a second): the worker's time to bake it.
constexpr uint32_t kRebakeSteps = 6;

struct QueryFree {
    void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
};
struct CrowdFree {
    void operator()(dtCrowd* c) const { dtFreeCrowd(c); }
};

Vector3 ToVector(const float* p)
{
    return {p[0], p[1], p[2]};
}

bool SameBits(const Vector3& a, const Vector3& b)
{
    return std::bit_cast<uint32_t>(a.x) == std::bit_cast<uint32_t>(b.x) &&
           std::bit_cast<uint32_t>(a.y) == std::bit_cast<uint32_t>(b.y) &&
           std::bit_cast<uint32_t>(a.z) == std::bit_cast<uint32_t>(b.z);
}

std::string NameOf(const Component& c)
{
    return c.attached() ? "\"" + c.gameObject().name + "\"" : "(unattached)";
}

template <class T>
void EraseFrom(std::vector<T*>& list, T* item)
{
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

// Detour's avoidance presets, indexed by ObstacleAvoidanceType - 1: more
// sample directions, rings and refinement passes per step up.
void ConfigureAvoidance(dtCrowd& crowd)
{
    struct Preset {
        unsigned char divs, rings, depth;
    };
    const Preset presets[4] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
    for (int i = 0; i < 4; ++i) {
        dtObstacleAvoidanceParams params = *crowd.getObstacleAvoidanceParams(i);
        params.velBias = 0.5f;
        params.adaptiveDivs = presets[i].divs;
        params.adaptiveRings = presets[i].rings;
        params.adaptiveDepth = presets[i].depth;
        crowd.setObstacleAvoidanceParams(i, &params);
    }
}

// The one place this module writes DetourCrowd's agent records directly
// instead of through dtCrowd's calls. dtCrowd plans a move target itself, with
// a search of its own queued over frames; we have searched already, and hand
// the result over as its own path request would when it completes. It has no
// call for stopping an agent at once or for following a position set from
// outside either. Each write keeps the record as dtCrowd::update expects it:
// a valid target has a corridor that starts at the agent's polygon and a
// target polygon that is the corridor's end.
namespace crowd_records {

// The path found for `ag` becomes its corridor and its goal, as a finished
// path request of dtCrowd's own would leave them.
void HandPath(dtCrowdAgent& ag, const dtPolyRef* path, int count, const float* end, bool partial)
{
    ag.corridor.setCorridor(end, path, count);
    ag.boundary.reset();
    ag.partial = partial;
    ag.targetRef = path[count - 1];
    dtVcopy(ag.targetPos, end);
    ag.targetPathqRef = DT_PATHQ_INVALID;
    ag.targetReplan = false;
    ag.targetReplanTime = 0;
    ag.targetState = DT_CROWDAGENT_TARGET_VALID;
}

// The goal moved a little: the corridor's end slides along the surface to
// it. True if that reached the goal's polygon `ref`; the caller searches anew
// otherwise (and that search replaces whatever the slide left).
bool SlideGoal(dtCrowdAgent& ag, const float* end, dtPolyRef ref, dtNavMeshQuery* query,
               const dtQueryFilter* filter)
{
    if (!ag.corridor.moveTargetPosition(end, query, filter) || ag.corridor.getLastPoly() != ref) return false;
    ag.targetRef = ref;
    dtVcopy(ag.targetPos, ag.corridor.getTarget());
    return true;
}

// The agent was moved a little from outside: it walks its corridor's start
// along the surface to there, keeping the path.
void FollowMove(dtCrowdAgent& ag, const float* to, dtNavMeshQuery* query, const dtQueryFilter* filter)
{
    ag.corridor.movePosition(to, query, filter);
    dtVcopy(ag.npos, ag.corridor.getPos());
    ag.boundary.reset();
}

// Velocity now (m/s): the crowd eases toward its desired velocity, which a
// stop or a push from outside must set too.
void SetVelocity(dtCrowdAgent& ag, const float* v)
{
    dtVcopy(ag.vel, v);
    dtVcopy(ag.nvel, v);
    dtVcopy(ag.dvel, v);
}

// Without a goal the crowd keeps steering with the last desired velocity.
void ClearDesire(dtCrowdAgent& ag)
{
    dtVset(ag.dvel, 0, 0, 0);
    ag.desiredSpeed = 0;
}

}  // namespace crowd_records

}  // namespace

struct NavigationWorld::Impl {
    std::vector<NavMeshSource*> sources;
    std::vector<NavMeshSurface*> surfaces;
    std::vector<NavMeshAgent*> agents;  // in the order they were enabled
    bool dirty = false;

    // Declared in this order so the crowd and the query go before the mesh they use.
    NavMeshHandle mesh;
    std::unique_ptr<dtNavMeshQuery, QueryFree> query;
    std::unique_ptr<dtCrowd, CrowdFree> crowd;
    int crowdCapacity = 0;
    dtQueryFilter filter;
    float boundsMin[3] = {}, boundsMax[3] = {};
    uint64_t meshHash = 0;
    bool meshHashValid = false;
    uint32_t meshVersion = 1;
    int bakes = 0;
    int tiles = 0;
    bool warnedSurfaces = false;
    uint32_t step = 0;  // navigation steps taken, for staggered work
    std::vector<dtPolyRef> pathBuffer = std::vector<dtPolyRef>(kMaxPathPolys);
    // The agent in each crowd slot, kept as agents take and leave slots.
    std::vector<NavMeshAgent*> byCrowdIndex;
    // Some agent may be waiting for a place on the mesh (new, or its
    // placement failed): only then does a step try to place agents.
    bool unseated = false;
    // The last destination snapped onto the mesh: the chasers of one snake
    // all ask for the same point in a frame, and one query answers them all.
    struct Snap {
        uint32_t x = 0, y = 0, z = 0;  // the point asked for, bit for bit
        uint32_t version = 0;          // meshVersion it was found on (0: none)
        dtPolyRef ref = 0;
        float at[3] = {};
    };
    mutable Snap lastSnap;
    std::vector<float> straightBuffer = std::vector<float>(kMaxPathPolys * 3);

    // --- Mesh -----------------------------------------------------------

    // The mesh follows the enabled sources. A scene load bakes it as part of
    // the load (LoadWork); a world put together by hand gets it when first
    // needed; a change during play (a crate broken) is baked on a worker
    // thread from what is unchanged plus the tiles that changed, and goes in
    // place a fixed number of navigation steps later, so that a replayed run
    // changes its mesh on the same frame however fast the machine is.
    struct Rebake {
        std::future<NavMeshTiles> tiles;
        uint64_t hash = 0;
        uint32_t due = 0;  // the navigation step at which it goes in place
        std::atomic<bool> cancel{false};
        std::vector<std::pair<LogType, std::string>> report;
    };
    std::unique_ptr<Rebake> rebake;
    // The tiles of the mesh in place, for the next bake to keep what is unchanged.
    std::shared_ptr<const NavMeshTiles> current;
    // From a scene's teardown to the end of the next one's load (LoadWork):
    // what needs the mesh meanwhile is part of the load and bakes at once.
    bool loading = false;
    // A mesh was put in place outside a load: changes from now on are play's.
    bool settled = false;
    uint32_t advances = 0;  // navigation steps taken, time standing still included

    ~Impl() { DropRebake(); }

    void DropRebake()
    {
        if (!rebake) return;
        rebake->cancel = true;
        rebake->tiles.wait();
        rebake.reset();
    }

    void Gather(NavMeshGeometry& geometry) const
    {
        for (NavMeshSource* s : sources)
            s->AppendGeometry(geometry);
    }

    void SetBounds()
    {
        const dtNavMesh& m = *mesh;
        dtVset(boundsMin, 1e30f, 1e30f, 1e30f);
        dtVset(boundsMax, -1e30f, -1e30f, -1e30f);
        for (int i = 0; i < m.getMaxTiles(); ++i) {
            const dtMeshTile* tile = m.getTile(i);
            if (!tile || !tile->header) continue;
            dtVmin(boundsMin, tile->header->bmin);
            dtVmax(boundsMax, tile->header->bmax);
        }
    }

    void Install(NavMeshHandle newMesh, uint64_t hash, std::shared_ptr<const NavMeshTiles> made)
    {
        crowd.reset();
        crowdCapacity = 0;
        query.reset();
        mesh = std::move(newMesh);
        meshHash = hash;
        meshHashValid = true;
        ++meshVersion;
        ++bakes;
        tiles = mesh ? static_cast<int>(made->tiles.size()) : 0;
        current = mesh ? std::move(made) : nullptr;
        byCrowdIndex.clear();
        for (NavMeshAgent* a : agents) {
            Seat(*a, -1);
            a->velocity_ = Vector3::zero();
            a->arrived_ = false;
            a->hasPath_ = false;
        }
        if (!mesh) return;
        query.reset(dtAllocNavMeshQuery());
        if (!query || dtStatusFailed(query->init(mesh.get(), kQueryNodes))) {
            Debug::LogError("Navigation mesh: no memory for path queries; agents stay put");
            query.reset();
            mesh.reset();
            current.reset();
            return;
        }
        SetBounds();
        for (NavMeshAgent* a : agents) {
            if (Place(*a) && a->wantsPath_) RequestPath(*a, a->requested_);
        }
    }

    // Bakes at once, reading the cache first and baking the tiles in parallel
    // (a load, or a bake asked for by name).
    void BakeNow(const NavMeshBuildSettings& requested)
    {
        DropRebake();
        settled = settled || !loading;
        NavMeshGeometry geometry;
        Gather(geometry);
        const uint64_t hash = NavMeshBaker::ContentHash(geometry, requested.Sanitized(nullptr));
        // The same triangles with the same settings make the same mesh: a
        // source switched off and on again costs nothing.
        if (meshHashValid && hash == meshHash) return;
        auto made = std::make_shared<NavMeshTiles>();
        NavMeshHandle assembled;
        if (NavMeshCache::Load(hash, *made)) assembled = NavMeshBaker::Assemble(*made);
        if (!assembled) {
            NavMeshBakeOptions options;
            options.threads = LoadThreads();
            options.previous = current.get();
            *made = NavMeshBaker::Bake(geometry, requested, options);
            assembled = NavMeshBaker::Assemble(*made);
            if (assembled) NavMeshCache::Store(hash, *made);
        }
        Install(std::move(assembled), hash, std::move(made));
    }

    static int LoadThreads()
    {
        // The load waits for the bake, so it may have the cores; a phone has
        // four fast ones at most.
        return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 4);
    }

    // A change during play: the triangles are gathered now (they are read
    // from transforms), the rest happens on a worker thread. Neither the cache
    // is read nor written: a mesh with a crate broken is not what a load asks for.
    void StartRebake()
    {
        auto job = std::make_unique<Rebake>();
        // A change on top of one still on its way keeps that one's step, so
        // that changes every frame cannot hold the mesh back for ever.
        job->due = rebake ? rebake->due : advances + kRebakeSteps;
        DropRebake();
        NavMeshGeometry geometry;
        Gather(geometry);
        Rebake* r = job.get();
        job->tiles = std::async(std::launch::async,
                                [r, previous = current, geometry = std::move(geometry), settings = CurrentSettings()] {
                                    r->hash = NavMeshBaker::ContentHash(geometry, settings.Sanitized(nullptr));
                                    NavMeshBakeOptions options;
                                    options.previous = previous.get();
                                    options.cancel = &r->cancel;
                                    options.report = &r->report;
                                    return NavMeshBaker::Bake(geometry, settings, options);
                                });
        rebake = std::move(job);
    }

    void FinishRebake()
    {
        std::unique_ptr<Rebake> done = std::move(rebake);
        NavMeshTiles made = done->tiles.get();
        for (auto& [type, line] : done->report) {
            if (type == LogType::Error) {
                Debug::LogError(line);
            } else {
                Debug::LogWarning(line);
            }
        }
        if (meshHashValid && done->hash == meshHash) return;
        Patch(std::make_shared<NavMeshTiles>(std::move(made)), done->hash);
    }

    // Puts a rebake in place by swapping only the tiles that changed, so
    // agents elsewhere keep their paths; the crowd re-plans the ones whose
    // way ran over a swapped tile. A new tile grid takes a whole new mesh.
    void Patch(std::shared_ptr<const NavMeshTiles> made, uint64_t hash)
    {
        const bool sameGrid = mesh && current && current->origin == made->origin &&
                              current->tileWidth == made->tileWidth && current->maxTiles == made->maxTiles &&
                              current->maxPolys == made->maxPolys;
        if (!sameGrid) {
            Rebuild(std::move(made), hash);
            return;
        }
        auto at = [](const std::vector<unsigned char>& blob) {
            const auto* header = reinterpret_cast<const dtMeshHeader*>(blob.data());
            return std::pair<int, int>(header->x, header->y);
        };
        auto has = [](const std::vector<uint64_t>& list, uint64_t key) {
            return std::find(list.begin(), list.end(), key) != list.end();
        };
        std::vector<std::pair<int, int>> changed;
        for (size_t i = 0; i < current->tiles.size(); ++i) {
            if (!has(made->inputs, current->inputs[i])) changed.push_back(at(current->tiles[i]));
        }
        for (size_t i = 0; i < made->tiles.size(); ++i) {
            if (!has(current->inputs, made->inputs[i])) changed.push_back(at(made->tiles[i]));
        }
        for (const auto& [x, z] : changed) {
            if (const dtTileRef ref = mesh->getTileRefAt(x, z, 0)) mesh->removeTile(ref, nullptr, nullptr);
        }
        for (const auto& blob : made->tiles) {
            if (std::find(changed.begin(), changed.end(), at(blob)) == changed.end()) continue;
            auto* data = static_cast<unsigned char*>(dtAlloc(blob.size(), DT_ALLOC_PERM));
            if (data) std::memcpy(data, blob.data(), blob.size());
            if (!data || dtStatusFailed(mesh->addTile(data, static_cast<int>(blob.size()), DT_TILE_FREE_DATA, 0,
                                                      nullptr))) {
                dtFree(data);
                Debug::LogError("Navigation mesh: a changed tile does not fit the mesh; the mesh is rebuilt");
                Rebuild(std::move(made), hash);
                return;
            }
        }
        meshHash = hash;
        ++meshVersion;
        ++bakes;
        tiles = static_cast<int>(made->tiles.size());
        current = std::move(made);
        SetBounds();
        // A goal asked for before its part of the mesh was there snapped to
        // somewhere short of it (or found no way): asked again, it may now be
        // reached. One that snaps where it did keeps its path and its speed.
        for (NavMeshAgent* a : agents) {
            if (a->crowdIndex_ >= 0 && a->wantsPath_) RequestPath(*a, a->requested_);
        }
    }

    void Rebuild(std::shared_ptr<const NavMeshTiles> made, uint64_t hash)
    {
        NavMeshHandle assembled = NavMeshBaker::Assemble(*made);
        Install(std::move(assembled), hash, std::move(made));
    }

    void Refresh()
    {
        if (!dirty) return;
        dirty = false;
        if (loading || !settled) {
            BakeNow(CurrentSettings());
        } else {
            StartRebake();
        }
    }

    NavMeshBuildSettings CurrentSettings()
    {
        const NavMeshSurface* first = nullptr;
        for (const NavMeshSurface* s : surfaces) {
            if (!first) {
                first = s;
            } else if (!warnedSurfaces) {
                Debug::LogWarning(
                    "Navigation: several NavMeshSurface components are enabled; the mesh is baked with "
                    "the settings of the one on " +
                    NameOf(*first) + " only");
                warnedSurfaces = true;
            }
        }
        return first ? first->settings() : NavMeshBuildSettings{};
    }

    // --- Places on the mesh ---------------------------------------------

    dtPolyRef Nearest(const Vector3& point, const float* halfExtents, float* out) const
    {
        if (!query) return 0;
        const float p[3] = {point.x, point.y, point.z};
        dtPolyRef ref = 0;
        if (dtStatusFailed(query->findNearestPoly(p, halfExtents, &filter, &ref, out))) return 0;
        return ref;
    }

    // Destinations snap to the nearest polygon however far off the mesh they
    // are: first nearby, then in a wide box, then anywhere on the mesh.
    dtPolyRef SnapAnywhere(const Vector3& point, float* out) const
    {
        const uint32_t x = std::bit_cast<uint32_t>(point.x), y = std::bit_cast<uint32_t>(point.y),
                       z = std::bit_cast<uint32_t>(point.z);
        Snap& memo = lastSnap;
        if (memo.version == meshVersion && memo.x == x && memo.y == y && memo.z == z) {
            dtVcopy(out, memo.at);
            return memo.ref;
        }
        const dtPolyRef ref = SnapSearch(point, out);
        memo = Snap{x, y, z, meshVersion, ref, {out[0], out[1], out[2]}};
        return ref;
    }

    dtPolyRef SnapSearch(const Vector3& point, float* out) const
    {
        const float nearBox[3] = {2.0f, 4.0f, 2.0f};
        if (dtPolyRef ref = Nearest(point, nearBox, out)) return ref;
        const float wideBox[3] = {16.0f, 32.0f, 16.0f};
        if (dtPolyRef ref = Nearest(point, wideBox, out)) return ref;
        const float p[3] = {point.x, point.y, point.z};
        float all[3];
        for (int i = 0; i < 3; ++i) {
            all[i] = std::max(std::fabs(p[i] - boundsMin[i]), std::fabs(boundsMax[i] - p[i])) + 1.0f;
        }
        return Nearest(point, all, out);
    }

    // An agent is on the mesh if the mesh is within about its own size.
    static void PlacementBox(const NavMeshAgent& a, float* box)
    {
        const float across = std::max(2.0f * a.radius, 1.0f);
        box[0] = box[2] = across;
        box[1] = std::max(a.height, 2.0f);
    }

    // --- Crowd ----------------------------------------------------------

    bool MakeCrowd(int capacity)
    {
        crowd.reset(dtAllocCrowd());
        float maxRadius = 0.5f;
        for (const NavMeshAgent* a : agents)
            maxRadius = std::max(maxRadius, a->radius);
        // The crowd makes its neighbour grid's cells three times this radius.
        // Cells as wide as the search range keep a search to at most 3 x 3
        // cells; cells of an agent's size would make it walk dozens.
        const float gridRadius = maxRadius * kQueryRangeRadii / 3.0f;
        if (!crowd || !crowd->init(capacity, gridRadius, mesh.get())) {
            Debug::LogError("Navigation: no memory for a crowd of " + std::to_string(capacity) + " agents");
            crowd.reset();
            crowdCapacity = 0;
            byCrowdIndex.clear();
            return false;
        }
        ConfigureAvoidance(*crowd);
        crowdCapacity = capacity;
        byCrowdIndex.assign(static_cast<size_t>(capacity), nullptr);
        return true;
    }

    // A bigger crowd, with every agent carried over where it is, as fast as
    // it goes and toward the goal it had.
    bool GrowCrowd()
    {
        struct Carried {
            NavMeshAgent* agent;
            float pos[3], vel[3], target[3];
            dtPolyRef targetRef;
            bool moving;
        };
        std::vector<Carried> carried;
        for (NavMeshAgent* a : agents) {
            if (a->crowdIndex_ < 0) continue;
            const dtCrowdAgent* ag = crowd->getAgent(a->crowdIndex_);
            Carried c{a,
                      {},
                      {},
                      {},
                      ag->targetRef,
                      ag->targetState != DT_CROWDAGENT_TARGET_NONE && ag->targetRef != 0};
            dtVcopy(c.pos, ag->npos);
            dtVcopy(c.vel, ag->vel);
            dtVcopy(c.target, ag->targetPos);
            carried.push_back(c);
            Seat(*a, -1);
            a->velocity_ = Vector3::zero();
        }
        if (!MakeCrowd(std::max(kMinCrowdCapacity, crowdCapacity * 2))) return false;
        for (const Carried& c : carried) {
            const dtCrowdAgentParams params = ParamsFor(*c.agent, 0);
            const int idx = crowd->addAgent(c.pos, &params);
            Seat(*c.agent, idx);
            if (idx < 0) continue;
            dtCrowdAgent& ag = *crowd->getEditableAgent(idx);
            crowd_records::SetVelocity(ag, c.vel);
            c.agent->velocity_ = ToVector(c.vel);
            if (c.moving) crowd->requestMoveTarget(idx, c.targetRef, c.target);
        }
        return true;
    }

    dtCrowdAgentParams ParamsFor(const NavMeshAgent& a, float maxSpeed, bool shortcut = false,
                                 bool company = true) const
    {
        dtCrowdAgentParams p{};
        p.radius = std::max(a.radius, 0.01f);
        p.height = std::max(a.height, 0.01f);
        p.maxAcceleration = std::max(a.acceleration, 0.0f);
        p.maxSpeed = maxSpeed;
        p.collisionQueryRange = p.radius * kQueryRangeRadii;
        p.pathOptimizationRange = p.radius * 30.0f;
        p.separationWeight = 0;
        p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_TOPO;
        if (shortcut) p.updateFlags |= DT_CROWD_OPTIMIZE_VIS;
        const int quality = static_cast<int>(a.obstacleAvoidanceType);
        // Avoidance chooses a velocity among other agents' paths: a standing
        // agent has none to choose and a lone one has no one to avoid (the
        // mesh, eroded by the radius, already keeps it off the walls).
        if (quality > 0 && quality <= 4 && maxSpeed > 0 && company) {
            p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
            p.obstacleAvoidanceType = static_cast<unsigned char>(quality - 1);
        }
        p.queryFilterType = 0;
        return p;
    }

    // Puts an enabled agent on the mesh where its transform stands.
    bool Place(NavMeshAgent& a)
    {
        if (!mesh || !a.attached()) return false;
        const Vector3 at = a.transform().position();
        // Failing again at the same spot on the same mesh would only repeat the warning.
        if (a.triedMesh_ == meshVersion && (at - a.triedAt_).sqrMagnitude() <= kMovedSqr) return false;
        float box[3], snapped[3];
        PlacementBox(a, box);
        if (!Nearest(at, box, snapped)) {
            a.triedMesh_ = meshVersion;
            a.triedAt_ = at;
            a.hasPath_ = false;
            if (!a.warnedOffMesh_) {
                Debug::LogWarning("NavMeshAgent on " + NameOf(a) + " is not on the navigation mesh at " +
                                      Str(at) + "; it stays where it is",
                                  &a);
                a.warnedOffMesh_ = true;
            }
            return false;
        }
        return AddToCrowd(a, snapped);
    }

    bool AddToCrowd(NavMeshAgent& a, const float* snapped)
    {
        if (!crowd && !MakeCrowd(std::max<int>(kMinCrowdCapacity, static_cast<int>(agents.size()))))
            return false;
        const dtCrowdAgentParams params = ParamsFor(a, 0);
        int idx = crowd->addAgent(snapped, &params);
        if (idx < 0 && GrowCrowd()) idx = crowd->addAgent(snapped, &params);
        if (idx < 0) return false;
        Seat(a, idx);
        a.velocity_ = ToVector(crowd->getAgent(idx)->vel);
        a.warnedOffMesh_ = false;
        a.triedMesh_ = 0;
        const Vector3 onMesh = ToVector(crowd->getAgent(idx)->npos);
        a.transform().setPosition(onMesh);
        a.lastPlaced_ = onMesh;
        return true;
    }

    // The agent takes crowd slot idx (-1: none), and the slot's map follows.
    void Seat(NavMeshAgent& a, int idx)
    {
        const auto old = static_cast<size_t>(a.crowdIndex_);
        if (a.crowdIndex_ >= 0 && old < byCrowdIndex.size() && byCrowdIndex[old] == &a) byCrowdIndex[old] = nullptr;
        a.crowdIndex_ = idx;
        if (idx < 0) {
            unseated = true;
        } else if (static_cast<size_t>(idx) < byCrowdIndex.size()) {
            byCrowdIndex[static_cast<size_t>(idx)] = &a;
        }
    }

    void RemoveFromCrowd(NavMeshAgent& a)
    {
        if (a.crowdIndex_ >= 0 && crowd) crowd->removeAgent(a.crowdIndex_);
        Seat(a, -1);
        a.velocity_ = Vector3::zero();
        a.arrived_ = false;
    }

    // Drops the crowd's goal. The crowd keeps steering with the last desired
    // velocity of an agent without a goal, so that is cleared too.
    void Halt(NavMeshAgent& a)
    {
        if (a.crowdIndex_ < 0) return;
        crowd->resetMoveTarget(a.crowdIndex_);
        crowd_records::ClearDesire(*crowd->getEditableAgent(a.crowdIndex_));
    }

    bool NoPath(NavMeshAgent& a, const Vector3& target, const char* why)
    {
        a.hasPath_ = false;
        a.arrived_ = false;
        Halt(a);
        if (!a.warnedNoPath_) {
            Debug::LogWarning("NavMeshAgent on " + NameOf(a) + " has no path to " + Str(target) + " (" + why +
                                  "); it stays where it is",
                              &a);
            a.warnedNoPath_ = true;
        }
        return false;
    }

    // Plans the way to the destination once and hands the path to the crowd.
    // A goal it cannot reach gives the path to the reachable point nearest to
    // it. Asking again for the goal it has changes nothing.
    bool RequestPath(NavMeshAgent& a, const Vector3& target)
    {
        a.requested_ = target;
        a.wantsPath_ = true;
        a.remainingFrame_ = -1;
        dtCrowdAgent* ag = crowd->getEditableAgent(a.crowdIndex_);
        const bool planned = a.hasPath_ && ag->targetState == DT_CROWDAGENT_TARGET_VALID;
        // A patrolling animal asks for its point again every frame it stands,
        // a chaser for the snake's point, which a whole pack shares: the very
        // point snapped last time on this mesh snaps where it did, onto the
        // goal the agent has, so the search for its polygon is skipped.
        if (planned && a.snappedMesh_ == meshVersion && SameBits(target, a.snappedFrom_)) return true;
        float snapped[3];
        const dtPolyRef ref = SnapAnywhere(target, snapped);
        if (!ref) {
            a.destination_ = target;
            return NoPath(a, target, "no navigation mesh");
        }
        a.snappedFrom_ = target;
        a.snappedMesh_ = meshVersion;
        const Vector3 goal = ToVector(snapped);
        if (planned && (goal - a.destination_).sqrMagnitude() <= kSameGoalSqr) return true;
        a.destination_ = goal;

        // A goal that moved a little (a target followed frame by frame)
        // slides the corridor's end along the surface to it without a new
        // search, as long as that brings the end onto the goal's polygon.
        if (planned && !ag->partial && ag->corridor.getLastPoly() == ag->targetRef &&
            dtVdist2DSqr(ag->targetPos, snapped) <= kSlideGoalSqr) {
            if (crowd_records::SlideGoal(*ag, snapped, ref, query.get(), &filter)) return true;
        }

        // Right after tiles were swapped the corridor may start on a polygon
        // that is gone (the crowd mends that only in its next update): the
        // search then starts from the polygon now under the agent.
        dtPolyRef start = ag->corridor.getFirstPoly();
        if (!mesh->isValidPolyRef(start)) {
            float box[3], at[3];
            PlacementBox(a, box);
            start = Nearest(ToVector(ag->npos), box, at);
        }
        int count = 0;
        const dtStatus status =
            start ? query->findPath(start, ref, ag->npos, snapped, &filter, pathBuffer.data(), &count, kMaxPathPolys)
                  : DT_FAILURE;
        if (dtStatusFailed(status) || count == 0) return NoPath(a, target, "no way from where it stands");
        // Short of the goal (on a part of the mesh it cannot get to, or past
        // the search's limits): the path's end is the nearest it can come.
        const dtPolyRef last = pathBuffer[static_cast<size_t>(count - 1)];
        const bool partial = last != ref;
        float end[3];
        dtVcopy(end, snapped);
        if (partial) query->closestPointOnPoly(last, snapped, end, nullptr);
        crowd_records::HandPath(*ag, pathBuffer.data(), count, end, partial);
        a.hasPath_ = true;
        a.arrived_ = false;
        a.warnedNoPath_ = false;
        return true;
    }

    // Moves an agent in the crowd to where its transform was put, keeping its destination.
    void Reposition(NavMeshAgent& a)
    {
        RemoveFromCrowd(a);
        if (Place(a) && a.wantsPath_) RequestPath(a, a.requested_);
    }

    // Someone else moved the transform: a jump puts the agent down anew, a
    // small move along the ground is followed in place, height is left alone.
    void FollowOutsideMove(NavMeshAgent& a)
    {
        const Vector3 at = a.transform().position();
        const Vector3 moved = at - a.lastPlaced_;
        const float flat = moved.x * moved.x + moved.z * moved.z;
        if (flat <= kMovedSqr) return;
        float box[3], snapped[3];
        PlacementBox(a, box);
        if (flat > kTeleportSqr || !Nearest(at, box, snapped)) {
            Reposition(a);
            return;
        }
        crowd_records::FollowMove(*crowd->getEditableAgent(a.crowdIndex_), snapped, query.get(), &filter);
        a.lastPlaced_ = at;
        a.remainingFrame_ = -1;
    }

    // Path length from the agent's feet along the corridor; the goal counts
    // only when the corridor reaches it and its end is in view.
    static float GoalDistance(const dtCrowdAgent& ag)
    {
        if (ag.targetState != DT_CROWDAGENT_TARGET_VALID || ag.ncorners == 0) return Mathf::Infinity;
        if (!(ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END)) return Mathf::Infinity;
        if (ag.corridor.getLastPoly() != ag.targetRef) return Mathf::Infinity;
        float d = dtVdist(ag.npos, ag.cornerVerts);
        for (int i = 1; i < ag.ncorners; ++i)
            d += dtVdist(&ag.cornerVerts[3 * (i - 1)], &ag.cornerVerts[3 * i]);
        return d;
    }

    static float ArrivalDistance(const NavMeshAgent& a)
    {
        return std::max(a.stoppingDistance, kArrivalSlack);
    }

    // Top speed for this step: zero while holding, and braking so as to come
    // to rest at the stopping distance rather than overshoot it.
    void Steer(NavMeshAgent& a)
    {
        dtCrowdAgent* ag = crowd->getEditableAgent(a.crowdIndex_);
        const float goal = GoalDistance(*ag);
        const float arrival = ArrivalDistance(a);
        if (a.arrived_ && goal > std::max(arrival, a.arrivedGoal_) + kRearmDistance) a.arrived_ = false;
        float top = 0;
        if (a.hasPath_ && !a.isStopped && !a.arrived_) {
            top = std::max(a.speed, 0.0f);
            if (a.acceleration > 0 && goal < Mathf::Infinity) {
                top = std::min(top, std::sqrt(2.0f * a.acceleration * std::max(goal - arrival, 0.0f)));
            }
        }
        const bool shortcut = (step + static_cast<uint32_t>(a.crowdIndex_)) % kVisibilityPeriod == 0;
        // Neighbours as the crowd found them last step; one that comes into
        // range is seen a step late, over a second before it could be reached.
        const dtCrowdAgentParams p = ParamsFor(a, top, shortcut && top > 0, ag->nneis > 0);
        crowd->updateAgentParameters(a.crowdIndex_, &p);
    }

    void Settle(NavMeshAgent& a, float dt)
    {
        dtCrowdAgent* ag = crowd->getEditableAgent(a.crowdIndex_);
        if (a.hasPath_ && ag->targetState == DT_CROWDAGENT_TARGET_FAILED) {
            NoPath(a, a.requested_, "the way there was lost");
        }
        if (a.hasPath_ && !a.arrived_) {
            const float goal = GoalDistance(*ag);
            if (goal <= ArrivalDistance(a) || QueuedAtGoal(a, *ag, goal)) {
                a.arrived_ = true;
                a.arrivedGoal_ = goal;
                const float still[3] = {0, 0, 0};
                crowd_records::SetVelocity(*ag, still);
            }
        }
        a.velocity_ = ToVector(ag->vel);
        Transform& t = a.transform();
        const Vector3 p = ToVector(ag->npos);
        if (p != a.lastPlaced_) {
            t.setPosition(p);
            a.lastPlaced_ = p;
        }
        const Vector3 flat{ag->vel[0], 0.0f, ag->vel[2]};
        const float speedSqr = flat.sqrMagnitude();
        if (a.angularSpeed > 0 && speedSqr > kTurnMinSpeedSqr) {
            const Quaternion rotation = t.rotation();
            const Vector3 facing = rotation * Vector3::forward();
            // Already upright and facing the way it goes: the usual case on a
            // straight, and no turn to work out.
            const float along = Vector3::Dot(facing, flat);
            if (std::fabs(facing.y) > 1e-6f || along <= 0 || along * along < kFacingCosSqr * speedSqr) {
                t.setRotation(
                    Quaternion::RotateTowards(rotation, Quaternion::LookRotation(flat), a.angularSpeed * dt));
            }
        }
    }

    // Near a goal it shares with a neighbour, standing against that
    // neighbour, which has arrived or (while this one is all but held up) is
    // nearer the goal: it is as close as it will get. Without this the
    // followers of one goal push at each other for ever.
    bool QueuedAtGoal(const NavMeshAgent& a, const dtCrowdAgent& ag, float goal) const
    {
        if (!(goal <= ArrivalDistance(a) + kQueueDiameters * 2.0f * a.radius)) return false;
        const float held = 0.25f * std::max(a.speed, 0.0f);
        const bool heldUp = dtVlen(ag.vel) <= held;
        const float mine = dtVdist2DSqr(ag.npos, ag.targetPos);
        for (int i = 0; i < ag.nneis; ++i) {
            const size_t idx = static_cast<size_t>(ag.neis[i].idx);
            const NavMeshAgent* other = idx < byCrowdIndex.size() ? byCrowdIndex[idx] : nullptr;
            if (!other || !other->hasPath_) continue;
            const float share = a.radius + other->radius;
            if ((other->destination_ - a.destination_).sqrMagnitude() > share * share) continue;
            const dtCrowdAgent& them = *crowd->getAgent(other->crowdIndex_);
            // Avoidance keeps them a little further apart than their radii.
            const float touch = share * 1.4f;
            if (dtVdist2DSqr(ag.npos, them.npos) > touch * touch) continue;
            if (other->arrived_) return true;
            if (heldUp && dtVdist2DSqr(them.npos, ag.targetPos) < mine) return true;
        }
        return false;
    }

    void PrefetchAhead(size_t i) const
    {
        if (!crowd) return;
        const size_t n = agents.size();
        if (i + kAgentAhead < n) {
            const char* p = reinterpret_cast<const char*>(agents[i + kAgentAhead]);
            __builtin_prefetch(p);
            __builtin_prefetch(p + 64);
            __builtin_prefetch(p + 128);
        }
        const dtCrowdAgent* records = crowd->getAgent(0);
        if (i + kPathAhead < n) {
            const int idx = agents[i + kPathAhead]->crowdIndex_;
            if (idx >= 0 && idx < crowdCapacity) {
                const dtPathCorridor& corridor = records[idx].corridor;
                if (corridor.getPathCount() > 0) __builtin_prefetch(corridor.getPath() + corridor.getPathCount() - 1);
            }
        }
        if (i + kRecordAhead >= n) return;
        const NavMeshAgent* a = agents[i + kRecordAhead];
        if (a->crowdIndex_ < 0 || a->crowdIndex_ >= crowdCapacity) return;
        __builtin_prefetch(&a->transform().localPosition());
        // The record's parts this module reads: the corridor at its head, the
        // neighbours, position and velocity after the boundary, the
        // parameters, corners and target at its tail.
        const dtCrowdAgent* ag = records + a->crowdIndex_;
        __builtin_prefetch(ag);
        __builtin_prefetch(ag->neis);
        __builtin_prefetch(ag->vel);
        __builtin_prefetch(&ag->params);
        __builtin_prefetch(ag->cornerFlags);
        __builtin_prefetch(&ag->targetState);
    }

    float PathLength(const float* start, const float* end, const dtPolyRef* path, int count)
    {
        int corners = 0;
        if (dtStatusFailed(query->findStraightPath(start, end, path, count, straightBuffer.data(), nullptr,
                                                   nullptr, &corners, kMaxPathPolys)) ||
            corners == 0) {
            return dtVdist(start, end);
        }
        const float* pts = straightBuffer.data();
        float d = dtVdist(start, pts);
        for (int i = 1; i < corners; ++i)
            d += dtVdist(&pts[3 * (i - 1)], &pts[3 * i]);
        // A corridor that stops short of the goal: the rest as the crow flies.
        return d + dtVdist(&pts[3 * (corners - 1)], end);
    }
};

NavigationWorld::NavigationWorld() : impl_(std::make_unique<Impl>()) {}

NavigationWorld::~NavigationWorld() = default;

NavigationWorld& NavigationWorld::Get()
{
    return Engine::current().SubsystemOf<NavigationWorld>(SubsystemSlot::Navigation);
}

NavigationWorld* NavigationWorld::Existing()
{
    Engine* engine = Engine::currentOrNull();
    return engine ? dynamic_cast<NavigationWorld*>(engine->subsystem(SubsystemSlot::Navigation)) : nullptr;
}

float NavigationWorld::LoadWork()
{
    Impl& w = *impl_;
    w.loading = false;
    if (w.dirty || w.rebake) {
        w.dirty = false;
        w.BakeNow(w.CurrentSettings());
    }
    w.settled = true;
    return 1;
}

void NavigationWorld::Advance(float dt, float /*unscaledDt*/)
{
    Impl& w = *impl_;
    ++w.advances;
    EnsureMesh();
    if (w.rebake && w.advances >= w.rebake->due) w.FinishRebake();
    if (!w.mesh) return;
    if (w.unseated) {
        w.unseated = false;
        for (NavMeshAgent* a : w.agents) {
            if (a->crowdIndex_ >= 0) continue;
            if (w.Place(*a) && a->wantsPath_) w.RequestPath(*a, a->requested_);
            if (a->crowdIndex_ < 0) w.unseated = true;
        }
    }
    // Game time stands still: nothing moves, nothing turns.
    if (!(dt > 0) || !w.crowd) return;

    for (size_t i = 0; i < w.agents.size(); ++i) {
        w.PrefetchAhead(i);
        NavMeshAgent* a = w.agents[i];
        if (a->crowdIndex_ < 0) continue;
        w.FollowOutsideMove(*a);
        if (a->crowdIndex_ < 0) continue;
        w.Steer(*a);
    }
    // A crowd that could not grow (no memory) is gone, its agents off the mesh.
    if (!w.crowd) return;
    w.crowd->update(dt, nullptr);
    ++w.step;
    for (size_t i = 0; i < w.agents.size(); ++i) {
        w.PrefetchAhead(i);
        NavMeshAgent* a = w.agents[i];
        if (a->crowdIndex_ >= 0) w.Settle(*a, dt);
    }
}

void NavigationWorld::SceneUnloaded()
{
    impl_->DropRebake();
    impl_->dirty = true;
    impl_->loading = true;
    impl_->settled = false;
}

void NavigationWorld::AddSource(NavMeshSource& source)
{
    impl_->sources.push_back(&source);
    impl_->dirty = true;
}

void NavigationWorld::RemoveSource(NavMeshSource& source)
{
    EraseFrom(impl_->sources, &source);
    impl_->dirty = true;
}

void NavigationWorld::AddSurface(NavMeshSurface& surface)
{
    impl_->surfaces.push_back(&surface);
    impl_->dirty = true;
}

void NavigationWorld::RemoveSurface(NavMeshSurface& surface)
{
    EraseFrom(impl_->surfaces, &surface);
    impl_->dirty = true;
}

void NavigationWorld::AddAgent(NavMeshAgent& agent)
{
    Impl& w = *impl_;
    w.agents.push_back(&agent);
    w.Seat(agent, -1);
    agent.velocity_ = Vector3::zero();
    agent.triedMesh_ = 0;
    // On a settled mesh the agent stands on it at once; otherwise the bake puts it there.
    if (!w.dirty && w.mesh && w.Place(agent) && agent.wantsPath_) w.RequestPath(agent, agent.requested_);
}

void NavigationWorld::RemoveAgent(NavMeshAgent& agent)
{
    impl_->RemoveFromCrowd(agent);
    agent.hasPath_ = false;
    EraseFrom(impl_->agents, &agent);
}

void NavigationWorld::Bake(const NavMeshBuildSettings& settings)
{
    impl_->dirty = false;
    impl_->BakeNow(settings);
}

void NavigationWorld::EnsureMesh()
{
    Impl& w = *impl_;
    w.Refresh();
}

bool NavigationWorld::hasMesh() const
{
    return impl_->mesh != nullptr;
}

int NavigationWorld::bakeCount() const
{
    return impl_->bakes;
}

int NavigationWorld::tileCount() const
{
    return impl_->tiles;
}

bool NavigationWorld::SamplePosition(const Vector3& point, NavMeshHit& hit, float maxDistance)
{
    hit = NavMeshHit{};
    EnsureMesh();
    if (!impl_->mesh || !(maxDistance >= 0)) return false;
    const float box[3] = {maxDistance, maxDistance, maxDistance};
    float nearest[3];
    if (!impl_->Nearest(point, box, nearest)) return false;
    const Vector3 p = ToVector(nearest);
    const float d = Vector3::Distance(point, p);
    if (d > maxDistance) return false;
    hit.position = p;
    hit.distance = d;
    hit.hit = true;
    return true;
}

bool NavigationWorld::CalculatePath(const Vector3& source, const Vector3& target, NavMeshPath& path)
{
    path.ClearCorners();
    EnsureMesh();
    Impl& w = *impl_;
    if (!w.mesh) return false;
    float start[3], end[3];
    const dtPolyRef startRef = w.SnapAnywhere(source, start);
    const dtPolyRef endRef = w.SnapAnywhere(target, end);
    if (!startRef || !endRef) return false;
    int count = 0;
    const dtStatus status = w.query->findPath(startRef, endRef, start, end, &w.filter, w.pathBuffer.data(),
                                              &count, kMaxPathPolys);
    if (dtStatusFailed(status) || count == 0) return false;
    const bool complete = w.pathBuffer[static_cast<size_t>(count - 1)] == endRef;
    if (!complete)
        w.query->closestPointOnPoly(w.pathBuffer[static_cast<size_t>(count - 1)], end, end, nullptr);
    int corners = 0;
    if (dtStatusFailed(w.query->findStraightPath(start, end, w.pathBuffer.data(), count,
                                                 w.straightBuffer.data(), nullptr, nullptr, &corners,
                                                 kMaxPathPolys))) {
        return false;
    }
    path.corners.reserve(static_cast<size_t>(corners));
    for (int i = 0; i < corners; ++i)
        path.corners.push_back(ToVector(&w.straightBuffer[static_cast<size_t>(3 * i)]));
    path.status = complete ? NavMeshPathStatus::Complete : NavMeshPathStatus::Partial;
    return true;
}

bool NavigationWorld::SetDestination(NavMeshAgent& agent, const Vector3& target)
{
    Impl& w = *impl_;
    agent.requested_ = target;
    agent.wantsPath_ = true;
    // An agent in the crowd is enabled; only one off the mesh needs looking up.
    const bool listed =
        agent.crowdIndex_ >= 0 || std::find(w.agents.begin(), w.agents.end(), &agent) != w.agents.end();
    if (!listed) {
        // Disabled, or not yet enabled (a scene file being read): remembered
        // for when it is. No bake here: while a new scene is being built the
        // sources are still the old scene's.
        agent.destination_ = target;
        agent.hasPath_ = false;
        return false;
    }
    EnsureMesh();
    if (agent.crowdIndex_ < 0 && !w.Place(agent)) {
        agent.destination_ = target;
        return w.NoPath(agent, target, "it is not on the navigation mesh");
    }
    return w.RequestPath(agent, target);
}

void NavigationWorld::ResetPath(NavMeshAgent& agent)
{
    agent.wantsPath_ = false;
    agent.hasPath_ = false;
    agent.arrived_ = false;
    impl_->Halt(agent);
}

bool NavigationWorld::Warp(NavMeshAgent& agent, const Vector3& position)
{
    Impl& w = *impl_;
    EnsureMesh();
    if (std::find(w.agents.begin(), w.agents.end(), &agent) == w.agents.end()) return false;
    float box[3], snapped[3];
    Impl::PlacementBox(agent, box);
    if (!w.Nearest(position, box, snapped)) return false;
    w.RemoveFromCrowd(agent);
    agent.wantsPath_ = false;
    agent.hasPath_ = false;
    return w.AddToCrowd(agent, snapped);
}

void NavigationWorld::SetVelocity(NavMeshAgent& agent, const Vector3& velocity)
{
    if (agent.crowdIndex_ < 0 || !impl_->crowd) return;
    const float v[3] = {velocity.x, velocity.y, velocity.z};
    crowd_records::SetVelocity(*impl_->crowd->getEditableAgent(agent.crowdIndex_), v);
    agent.velocity_ = ToVector(v);
}

float NavigationWorld::RemainingDistance(const NavMeshAgent& agent) const
{
    Impl& w = *impl_;
    if (!agent.hasPath_ || agent.crowdIndex_ < 0 || !w.crowd) return 0;
    // Asked by several callers a frame (the agent's own logic, animation):
    // worked out once a frame, from the corridor the crowd already holds.
    if (agent.remainingFrame_ == Time::frameCount) return agent.remaining_;
    const dtCrowdAgent& ag = *w.crowd->getAgent(agent.crowdIndex_);
    float d = dtVdist(ag.npos, ag.targetPos);
    if (ag.targetState == DT_CROWDAGENT_TARGET_VALID && ag.corridor.getPathCount() > 0) {
        d = w.PathLength(ag.npos, ag.targetPos, ag.corridor.getPath(), ag.corridor.getPathCount());
    }
    agent.remaining_ = d;
    agent.remainingFrame_ = Time::frameCount;
    return d;
}

bool NavigationWorld::IsOnNavMesh(const NavMeshAgent& agent) const
{
    if (agent.crowdIndex_ < 0 || !impl_->crowd) return false;
    return impl_->crowd->getAgent(agent.crowdIndex_)->state != DT_CROWDAGENT_STATE_INVALID;
}

}  // namespace sq
