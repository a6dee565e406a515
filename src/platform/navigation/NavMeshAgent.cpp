/*
 * Exposes the agent's settings and actions to reflection and hands the actual work to
 * NavigationWorld, which as a friend can write the agent's private state. Enabling adds the agent
 * to the world and disabling removes it. Requests for movement go through Get(), while reads and
 * clean-up use Existing() and fall back to a plain result when that is null.
 */
#include "platform/navigation/NavMeshAgent.h"

#include "platform/navigation/NavigationWorld.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

void ReflectEnum(EnumReflector& r, ObstacleAvoidanceType*)
{
    r.Value("None", ObstacleAvoidanceType::None);
    r.Value("LowQuality", ObstacleAvoidanceType::LowQuality);
    r.Value("MedQuality", ObstacleAvoidanceType::MedQuality);
    r.Value("GoodQuality", ObstacleAvoidanceType::GoodQuality);
    r.Value("HighQuality", ObstacleAvoidanceType::HighQuality);
}

void NavMeshAgent::Reflect(Reflector& r)
{
    r.Field("speed", &NavMeshAgent::speed);
    r.Field("acceleration", &NavMeshAgent::acceleration);
    r.Field("angularSpeed", &NavMeshAgent::angularSpeed);
    r.Field("stoppingDistance", &NavMeshAgent::stoppingDistance);
    r.Field("radius", &NavMeshAgent::radius);
    r.Field("height", &NavMeshAgent::height);
    r.Field("isStopped", &NavMeshAgent::isStopped);
    r.Field("obstacleAvoidanceType", &NavMeshAgent::obstacleAvoidanceType);
    // Writing this property runs a full SetDestination request instead of just storing a point,
    // and its success result is dropped.
    r.Property("destination", &NavMeshAgent::destination, &NavMeshAgent::setDestination);
    r.Property("velocity", &NavMeshAgent::velocity, &NavMeshAgent::setVelocity);
    r.ReadOnly("remainingDistance", &NavMeshAgent::remainingDistance);
    r.ReadOnly("hasPath", &NavMeshAgent::hasPath);
    r.ReadOnly("pathPending", &NavMeshAgent::pathPending);
    r.ReadOnly("isOnNavMesh", &NavMeshAgent::isOnNavMesh);
    r.Operation("SetDestination", &NavMeshAgent::SetDestination);
    r.Operation("Warp", &NavMeshAgent::Warp);
    r.Operation("ResetPath", &NavMeshAgent::ResetPath);
}

bool NavMeshAgent::SetDestination(const Vector3& target)
{
    // An agent not attached is refused here, before the world is asked, so the target is not
    // remembered.
    if (!attached()) return false;
    return NavigationWorld::Get().SetDestination(*this, target);
}

void NavMeshAgent::setVelocity(const Vector3& value)
{
    // Without a world the value is dropped and velocity_ keeps what it had.
    if (auto* world = NavigationWorld::Existing()) world->SetVelocity(*this, value);
}

float NavMeshAgent::remainingDistance() const
{
    auto* world = NavigationWorld::Existing();
    return world ? world->RemainingDistance(*this) : 0.0f;
}

bool NavMeshAgent::isOnNavMesh() const
{
    auto* world = NavigationWorld::Existing();
    return world && world->IsOnNavMesh(*this);
}

bool NavMeshAgent::Warp(const Vector3& position)
{
    if (!attached()) return false;
    return NavigationWorld::Get().Warp(*this, position);
}

void NavMeshAgent::ResetPath()
{
    if (auto* world = NavigationWorld::Existing()) {
        world->ResetPath(*this);
    } else {
        // With no world to do it, the agent clears its own flags; destination_ keeps its last
        // point.
        wantsPath_ = hasPath_ = arrived_ = false;
    }
}

void NavMeshAgent::OnEnable()
{
    NavigationWorld::Get().AddAgent(*this);
}

void NavMeshAgent::OnDisable()
{
    // Uses Existing() so that an agent disabled when there is no world has nothing to undo.
    if (auto* world = NavigationWorld::Existing()) world->RemoveAgent(*this);
}

}  // namespace sq
