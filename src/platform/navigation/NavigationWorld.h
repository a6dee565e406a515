#pragma once

#include <memory>

#include "platform/core/Subsystem.h"
#include "platform/core/Vector3.h"

namespace sq {

class NavMeshAgent;
class NavMeshSource;
class NavMeshSurface;
struct NavMeshBuildSettings;
struct NavMeshHit;
struct NavMeshPath;

// The navigation module's part of the frame (SubsystemSlot::Navigation): the
// baked mesh, the crowd that steers the agents, and the queries on both.
// Components register here while enabled; nothing here owns them.
class NavigationWorld final : public Subsystem {
public:
    NavigationWorld();
    ~NavigationWorld() override;

    // The engine's navigation world, installed on first use.
    static NavigationWorld& Get();
    // The installed one, or null (while the engine shuts down, nothing new is made).
    static NavigationWorld* Existing();

    // Puts a mesh changed during play in place when it is due, then moves and
    // turns every agent by dt of game time.
    void Advance(float dt, float unscaledDt) override;
    void SceneUnloaded() override;
    // A loaded scene's mesh is baked (or read from the cache) here, as part of its load.
    float LoadWork() override;

    void AddSource(NavMeshSource& source);
    void RemoveSource(NavMeshSource& source);
    void AddSurface(NavMeshSurface& surface);
    void RemoveSurface(NavMeshSurface& surface);
    void AddAgent(NavMeshAgent& agent);
    void RemoveAgent(NavMeshAgent& agent);

    // Bakes now from the enabled sources; agents are put back where they stand.
    void Bake(const NavMeshBuildSettings& settings);
    // Follows a change of the enabled sources or surfaces: with no mesh in
    // place since the scenes changed (a world put together by hand, not
    // loaded) it bakes at once; otherwise it starts a bake on a worker thread
    // that goes in place a few navigation steps later.
    void EnsureMesh();
    bool hasMesh() const;
    // Meshes put in place, baked or read from the cache (a bake of unchanged
    // content is skipped and not counted).
    int bakeCount() const;
    int tileCount() const;

    bool SamplePosition(const Vector3& point, NavMeshHit& hit, float maxDistance);
    bool CalculatePath(const Vector3& source, const Vector3& target, NavMeshPath& path);

    bool SetDestination(NavMeshAgent& agent, const Vector3& target);
    void ResetPath(NavMeshAgent& agent);
    bool Warp(NavMeshAgent& agent, const Vector3& position);
    void SetVelocity(NavMeshAgent& agent, const Vector3& velocity);
    float RemainingDistance(const NavMeshAgent& agent) const;
    bool IsOnNavMesh(const NavMeshAgent& agent) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sq
