#pragma once

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Vector3.h"

namespace sq {

class EnumReflector;
class Reflector;

// How hard an agent works to steer clear of other agents. Higher quality
// samples more candidate velocities, at more cost per agent and frame.
enum class ObstacleAvoidanceType : int32_t { None, LowQuality, MedQuality, GoodQuality, HighQuality };
void ReflectEnum(EnumReflector& r, ObstacleAvoidanceType*);

// Walks its object over the navigation mesh to a destination, steering
// around the mesh's edges and other agents (DetourCrowd). Every frame, in
// the navigation step (after timed sequences, before LateUpdate), it moves
// the transform by game time and turns it toward where it is going; at time
// scale 0 it stands still. Moving the transform from outside puts the agent
// where it was put (snapped onto the mesh) and it goes on from there: a small
// move along the ground (a moving parent, a nudge) is followed in place, a
// height change (snapping to the terrain) is ignored, and only a jump of more
// than a metre counts as a teleport that plans the way again.
//
// Asking for the destination it already has (a target followed every frame)
// keeps its progress and its arrival. A destination it cannot reach (on an
// island of the mesh) gives a partial path to the nearest reachable point.
// Agents sharing a goal arrive when they stand against one that has.
// A disabled agent neither moves nor steers; enabled again it goes on from
// where its transform is, toward the destination it had.
class NavMeshAgent final : public Component {
public:
    static void Reflect(Reflector& r);

    float speed = 3.5f;             // top speed (m/s)
    float acceleration = 8.0f;      // speeding up and braking (m/s^2)
    float angularSpeed = 120.0f;    // how fast the transform turns toward its velocity (degrees/s)
    float stoppingDistance = 0.0f;  // stops when the path left is this short (m)
    float radius = 0.5f;            // for steering around other agents (m)
    float height = 2.0f;            // m
    bool isStopped = false;         // true: brakes and holds its path until set false
    ObstacleAvoidanceType obstacleAvoidanceType = ObstacleAvoidanceType::GoodQuality;

    // Sends the agent toward the point of the mesh nearest to target, or as
    // near to it as the mesh connects. False, with one warning until a path is
    // found again, if the agent is not on the mesh or there is no mesh; it
    // then stays where it is. A disabled agent keeps the destination for when
    // it is enabled and returns false.
    bool SetDestination(const Vector3& target);
    // Where the agent is going: the point on the mesh its destination snapped to.
    Vector3 destination() const { return destination_; }
    void setDestination(const Vector3& target) { SetDestination(target); }

    // The current velocity (m/s). Setting zero stops the agent at once; it
    // speeds up again by `acceleration` if it still has somewhere to go.
    Vector3 velocity() const { return velocity_; }
    void setVelocity(const Vector3& value);

    // Length of the path left to the destination (m); 0 without a path.
    float remainingDistance() const;
    // True from a successful SetDestination until ResetPath, Warp or a path
    // that could not be found; an agent that has arrived keeps its path.
    bool hasPath() const { return hasPath_; }
    // Paths are found when they are asked for, so none is ever pending.
    bool pathPending() const { return false; }
    bool isOnNavMesh() const;

    // Moves the agent to the mesh point nearest to position (within its own
    // size), clearing its path. False if there is no mesh there.
    bool Warp(const Vector3& position);
    // Forgets the destination; the agent brakes and stands.
    void ResetPath();

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class NavigationWorld;

    int crowdIndex_ = -1;                    // slot in the crowd; -1 while off the mesh
    Vector3 destination_ = Vector3::zero();  // snapped
    Vector3 requested_ = Vector3::zero();    // as asked, snapped again after a re-bake
    Vector3 lastPlaced_ = Vector3::zero();   // where the agent last put its transform
    Vector3 triedAt_ = Vector3::zero();      // where a placement last failed
    Vector3 snappedFrom_ = Vector3::zero();  // the target destination_ was last snapped from
    uint32_t snappedMesh_ = 0;               // the mesh it was snapped on (0: none)
    Vector3 velocity_ = Vector3::zero();     // the crowd's, copied whenever it changes: read every frame by its walker
    uint32_t triedMesh_ = 0;                 // on which mesh it failed
    bool wantsPath_ = false;                 // a destination is set and not reset
    bool hasPath_ = false;
    bool arrived_ = false;
    float arrivedGoal_ = 0;                  // path left when it arrived (m): further than that re-arms it
    mutable int remainingFrame_ = -1;        // frame the remaining distance below was worked out in
    mutable float remaining_ = 0;
    bool warnedNoPath_ = false;
    bool warnedOffMesh_ = false;
};

}  // namespace sq
