#include "platform/navigation/NavigationWorld.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/Format.h"
#include "platform/core/GameObject.h"
#include "platform/core/Mathf.h"
#include "platform/core/Quaternion.h"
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
// A transform that moved further than this since the agent put it was moved by someone else.
constexpr float kMovedSqr = 1e-6f;
// Below this speed (m/s) the direction of travel is noise, so the agent does not turn.
constexpr float kTurnMinSpeedSqr = 1e-4f;
// Squared cosine of the angle (about 0.02 degrees) within which an agent already faces its way.
constexpr float kFacingCosSqr = 0.9999999f;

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
    std::vector<float> straightBuffer = std::vector<float>(kMaxPathPolys * 3);

    // --- Mesh -----------------------------------------------------------

    void Install(NavMeshHandle newMesh, uint64_t hash, int tileCount)
    {
        crowd.reset();
        crowdCapacity = 0;
        query.reset();
        mesh = std::move(newMesh);
        meshHash = hash;
        meshHashValid = true;
        ++meshVersion;
        ++bakes;
        tiles = mesh ? tileCount : 0;
        for (NavMeshAgent* a : agents) {
            a->crowdIndex_ = -1;
            a->arrived_ = false;
            a->hasPath_ = false;
        }
        if (!mesh) return;
        query.reset(dtAllocNavMeshQuery());
        if (!query || dtStatusFailed(query->init(mesh.get(), kQueryNodes))) {
            Debug::LogError("Navigation mesh: no memory for path queries; agents stay put");
            query.reset();
            mesh.reset();
            return;
        }
        const dtNavMesh& m = *mesh;
        dtVset(boundsMin, 1e30f, 1e30f, 1e30f);
        dtVset(boundsMax, -1e30f, -1e30f, -1e30f);
        for (int i = 0; i < m.getMaxTiles(); ++i) {
            const dtMeshTile* tile = m.getTile(i);
            if (!tile || !tile->header) continue;
            dtVmin(boundsMin, tile->header->bmin);
            dtVmax(boundsMax, tile->header->bmax);
        }
        for (NavMeshAgent* a : agents) {
            if (Place(*a) && a->wantsPath_) RequestPath(*a, a->requested_);
        }
    }

    void BakeFrom(const NavMeshBuildSettings& requested)
    {
        NavMeshGeometry geometry;
        for (NavMeshSource* s : sources)
            s->AppendGeometry(geometry);
        const NavMeshBuildSettings settings = requested.Sanitized(nullptr);
        const uint64_t hash = NavMeshBaker::ContentHash(geometry, settings);
        // The same triangles with the same settings make the same mesh: a
        // source switched off and on again costs nothing.
        if (meshHashValid && hash == meshHash) return;
        NavMeshTiles tiles;
        NavMeshHandle assembled;
        if (NavMeshCache::Load(hash, tiles)) assembled = NavMeshBaker::Assemble(tiles);
        if (!assembled) {
            tiles = NavMeshBaker::Bake(geometry, requested);
            assembled = NavMeshBaker::Assemble(tiles);
            if (assembled) NavMeshCache::Store(hash, tiles);
        }
        Install(std::move(assembled), hash, static_cast<int>(tiles.tiles.size()));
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
            return false;
        }
        ConfigureAvoidance(*crowd);
        crowdCapacity = capacity;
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
            a->crowdIndex_ = -1;
        }
        if (!MakeCrowd(std::max(kMinCrowdCapacity, crowdCapacity * 2))) return false;
        for (const Carried& c : carried) {
            const dtCrowdAgentParams params = ParamsFor(*c.agent, 0);
            const int idx = crowd->addAgent(c.pos, &params);
            c.agent->crowdIndex_ = idx;
            if (idx < 0) continue;
            dtVcopy(crowd->getEditableAgent(idx)->vel, c.vel);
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
        a.crowdIndex_ = idx;
        a.warnedOffMesh_ = false;
        a.triedMesh_ = 0;
        const Vector3 onMesh = ToVector(crowd->getAgent(idx)->npos);
        a.transform().setPosition(onMesh);
        a.lastPlaced_ = onMesh;
        return true;
    }

    void RemoveFromCrowd(NavMeshAgent& a)
    {
        if (a.crowdIndex_ >= 0 && crowd) crowd->removeAgent(a.crowdIndex_);
        a.crowdIndex_ = -1;
        a.arrived_ = false;
    }

    // Drops the crowd's goal. The crowd keeps steering with the last desired
    // velocity of an agent without a goal, so that is cleared too.
    void Halt(NavMeshAgent& a)
    {
        if (a.crowdIndex_ < 0) return;
        crowd->resetMoveTarget(a.crowdIndex_);
        dtCrowdAgent* ag = crowd->getEditableAgent(a.crowdIndex_);
        dtVset(ag->dvel, 0, 0, 0);
        ag->desiredSpeed = 0;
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

    // Finds whether the destination can be reached and hands it to the crowd.
    bool RequestPath(NavMeshAgent& a, const Vector3& target)
    {
        a.requested_ = target;
        a.wantsPath_ = true;
        a.arrived_ = false;
        float snapped[3];
        const dtPolyRef ref = SnapAnywhere(target, snapped);
        if (!ref) {
            a.destination_ = target;
            return NoPath(a, target, "no navigation mesh");
        }
        a.destination_ = ToVector(snapped);
        dtCrowdAgent* ag = crowd->getEditableAgent(a.crowdIndex_);

        // A goal that stays on the goal polygon (a target followed frame by
        // frame) slides along the corridor's end without a new search.
        if (a.hasPath_ && ag->targetState == DT_CROWDAGENT_TARGET_VALID && ag->targetRef == ref &&
            ag->corridor.getLastPoly() == ref) {
            ag->corridor.moveTargetPosition(snapped, query.get(), &filter);
            dtVcopy(ag->targetPos, snapped);
            return true;
        }

        int count = 0;
        const dtStatus status = query->findPath(ag->corridor.getFirstPoly(), ref, ag->npos, snapped, &filter,
                                                pathBuffer.data(), &count, kMaxPathPolys);
        // A search cut short by its own limits says nothing against the goal;
        // the crowd plans the rest on the way.
        const bool cutShort = (status & (DT_OUT_OF_NODES | DT_BUFFER_TOO_SMALL)) != 0;
        if (dtStatusFailed(status) || count == 0 ||
            (pathBuffer[static_cast<size_t>(count - 1)] != ref && !cutShort)) {
            return NoPath(a, target, "unreachable from where it stands");
        }
        crowd->requestMoveTarget(a.crowdIndex_, ref, snapped);
        a.hasPath_ = true;
        a.warnedNoPath_ = false;
        return true;
    }

    // Moves an agent in the crowd to where its transform was put, keeping its destination.
    void Reposition(NavMeshAgent& a)
    {
        RemoveFromCrowd(a);
        if (Place(a) && a.wantsPath_) RequestPath(a, a.requested_);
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
        if (a.arrived_ && goal > arrival + kRearmDistance) a.arrived_ = false;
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
        if (a.hasPath_ && !a.arrived_ && GoalDistance(*ag) <= ArrivalDistance(a)) {
            a.arrived_ = true;
            dtVset(ag->vel, 0, 0, 0);
            dtVset(ag->nvel, 0, 0, 0);
            dtVset(ag->dvel, 0, 0, 0);
        }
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

void NavigationWorld::Advance(float dt, float /*unscaledDt*/)
{
    Impl& w = *impl_;
    EnsureMesh();
    if (!w.mesh) return;
    for (NavMeshAgent* a : w.agents) {
        if (a->crowdIndex_ < 0 && w.Place(*a) && a->wantsPath_) w.RequestPath(*a, a->requested_);
    }
    // Game time stands still: nothing moves, nothing turns.
    if (!(dt > 0) || !w.crowd) return;

    for (NavMeshAgent* a : w.agents) {
        if (a->crowdIndex_ < 0) continue;
        if ((a->transform().position() - a->lastPlaced_).sqrMagnitude() > kMovedSqr) {
            w.Reposition(*a);
            if (a->crowdIndex_ < 0) continue;
        }
        w.Steer(*a);
    }
    w.crowd->update(dt, nullptr);
    ++w.step;
    for (NavMeshAgent* a : w.agents) {
        if (a->crowdIndex_ >= 0) w.Settle(*a, dt);
    }
}

void NavigationWorld::SceneUnloaded()
{
    impl_->dirty = true;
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
    agent.crowdIndex_ = -1;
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
    impl_->BakeFrom(settings);
}

void NavigationWorld::EnsureMesh()
{
    Impl& w = *impl_;
    if (!w.dirty) return;
    w.dirty = false;
    w.BakeFrom(w.CurrentSettings());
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
    agent.arrived_ = false;
    const bool listed = std::find(w.agents.begin(), w.agents.end(), &agent) != w.agents.end();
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

Vector3 NavigationWorld::Velocity(const NavMeshAgent& agent) const
{
    if (agent.crowdIndex_ < 0 || !impl_->crowd) return Vector3::zero();
    return ToVector(impl_->crowd->getAgent(agent.crowdIndex_)->vel);
}

void NavigationWorld::SetVelocity(NavMeshAgent& agent, const Vector3& velocity)
{
    if (agent.crowdIndex_ < 0 || !impl_->crowd) return;
    dtCrowdAgent* ag = impl_->crowd->getEditableAgent(agent.crowdIndex_);
    const float v[3] = {velocity.x, velocity.y, velocity.z};
    dtVcopy(ag->vel, v);
    dtVcopy(ag->nvel, v);
    dtVcopy(ag->dvel, v);
}

float NavigationWorld::RemainingDistance(const NavMeshAgent& agent) const
{
    Impl& w = *impl_;
    if (!agent.hasPath_ || agent.crowdIndex_ < 0 || !w.crowd) return 0;
    const dtCrowdAgent& ag = *w.crowd->getAgent(agent.crowdIndex_);
    if (agent.arrived_ || ag.targetState == DT_CROWDAGENT_TARGET_VALID) {
        if (ag.corridor.getLastPoly() == ag.targetRef) {
            return w.PathLength(ag.npos, ag.targetPos, ag.corridor.getPath(), ag.corridor.getPathCount());
        }
    }
    // The crowd has not planned (or not all of) the way yet: search it.
    float end[3];
    const Vector3 d = agent.destination_;
    dtVset(end, d.x, d.y, d.z);
    const dtPolyRef endRef = w.SnapAnywhere(d, end);
    int count = 0;
    std::vector<dtPolyRef>& path = w.pathBuffer;
    if (!endRef ||
        dtStatusFailed(w.query->findPath(ag.corridor.getFirstPoly(), endRef, ag.npos, end, &w.filter,
                                         path.data(), &count, kMaxPathPolys)) ||
        count == 0) {
        return dtVdist(ag.npos, end);
    }
    return w.PathLength(ag.npos, end, path.data(), count);
}

bool NavigationWorld::IsOnNavMesh(const NavMeshAgent& agent) const
{
    if (agent.crowdIndex_ < 0 || !impl_->crowd) return false;
    return impl_->crowd->getAgent(agent.crowdIndex_)->state != DT_CROWDAGENT_STATE_INVALID;
}

}  // namespace sq
