#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Mathf.h"
#include "platform/core/Vector3.h"
#include "platform/physics/RaycastHit.h"

namespace sq {

class Collider;
class EnumReflector;

// Whether a query sees trigger colliders.
enum class QueryTriggerInteraction : int32_t { UseGlobal = 0, Ignore = 1, Collide = 2 };
void ReflectEnum(EnumReflector& r, QueryTriggerInteraction*);

// The physics world as game code asks it: settings, rays and overlaps.
// Layer masks have bit n set for layer n.
class Physics {
public:
    static constexpr int32_t IgnoreRaycastLayer = 1 << 2;
    static constexpr int32_t DefaultRaycastLayers = ~IgnoreRaycastLayer;
    static constexpr int32_t AllLayers = -1;

    static Vector3 gravity();
    static void setGravity(Vector3 g);
    // What UseGlobal means for queries; from the settings file, true by default.
    static bool queriesHitTriggers();
    static void setQueriesHitTriggers(bool value);

    // The nearest collider along the ray within maxDistance. `direction`
    // need not be unit length. Rays starting inside a collider do not hit it.
    static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = Mathf::Infinity,
                        int32_t layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo,
                        float maxDistance = Mathf::Infinity, int32_t layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Every collider along the ray, nearest first.
    static std::vector<RaycastHit> RaycastAll(
        Vector3 origin, Vector3 direction, float maxDistance = Mathf::Infinity,
        int32_t layerMask = DefaultRaycastLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Every collider touching or inside the sphere, in the order they were
    // enabled. The pointers hold until the next object removal.
    static std::vector<Collider*> OverlapSphere(
        Vector3 center, float radius, int32_t layerMask = AllLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // The layer collision matrix: whether layers a and b pass through each
    // other (contacts, triggers and character controllers; rays use masks).
    static void IgnoreLayerCollision(int a, int b, bool ignore = true);
    static bool GetIgnoreLayerCollision(int a, int b);

    // Queries see transforms as they were at the start of the frame or the
    // last fixed step; this brings moved colliders up to date now.
    static void SyncTransforms();
};

}  // namespace sq
