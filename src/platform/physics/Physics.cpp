/*
 * Gives game code a static front to the one PhysicsWorld, which does the work and holds the
 * settings. Nothing is cached here: each call fetches the world anew, reads go through its
 * settings, and changes go through its own setters.
 */
#include "platform/physics/Physics.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/PhysicsSettings.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

void ReflectEnum(EnumReflector& r, QueryTriggerInteraction*)
{
    r.Value("UseGlobal", QueryTriggerInteraction::UseGlobal);
    r.Value("Ignore", QueryTriggerInteraction::Ignore);
    r.Value("Collide", QueryTriggerInteraction::Collide);
}

Transform* RaycastHit::transform() const
{
    if (!collider) return nullptr;
    // The body comes first, so a hit on a child collider of a compound body reports the transform
    // that moves the whole; static scenery reports the collider's own, and a hit without a
    // collider gives null.
    if (Rigidbody* body = collider->attachedRigidbody()) return &body->transform();
    return &collider->transform();
}

Vector3 Physics::gravity()
{
    return PhysicsWorld::Get().settings().gravity;
}

void Physics::setGravity(Vector3 g)
{
    PhysicsWorld::Get().SetGravity(g);
}

bool Physics::queriesHitTriggers()
{
    return PhysicsWorld::Get().settings().queriesHitTriggers;
}

void Physics::setQueriesHitTriggers(bool value)
{
    PhysicsWorld::Get().SetQueriesHitTriggers(value);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask,
                      QueryTriggerInteraction triggers)
{
    // The null tells the world that the caller wants only the yes or no, not the hit's details.
    return PhysicsWorld::Get().Raycast(origin, direction, maxDistance, layerMask, triggers, nullptr);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance,
                      int32_t layerMask, QueryTriggerInteraction triggers)
{
    return PhysicsWorld::Get().Raycast(origin, direction, maxDistance, layerMask, triggers, &hitInfo);
}

std::vector<RaycastHit> Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                                            int32_t layerMask, QueryTriggerInteraction triggers)
{
    return PhysicsWorld::Get().RaycastAll(origin, direction, maxDistance, layerMask, triggers);
}

std::vector<Collider*> Physics::OverlapSphere(Vector3 center, float radius, int32_t layerMask,
                                              QueryTriggerInteraction triggers)
{
    return PhysicsWorld::Get().OverlapSphere(center, radius, layerMask, triggers);
}

void Physics::IgnoreLayerCollision(int a, int b, bool ignore)
{
    // The settings record which layers do collide, the opposite of what is asked here, so the flag
    // is flipped on the way in and again in GetIgnoreLayerCollision: ignore = true stores false,
    // which reads back as true.
    PhysicsWorld::Get().SetLayersCollide(a, b, !ignore);
}

bool Physics::GetIgnoreLayerCollision(int a, int b)
{
    return !PhysicsWorld::Get().settings().Collides(a, b);
}

void Physics::SyncTransforms()
{
    // Needed when a collider is moved and then queried within the same frame, as the query would
    // otherwise find it at its old place.
    PhysicsWorld::Get().SyncTransforms();
}

}  // namespace sq
