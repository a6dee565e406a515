#pragma once

#include "platform/core/Ref.h"
#include "platform/core/Vector3.h"
#include "platform/physics/Collider.h"

namespace sq {

class Rigidbody;
class Transform;

// Where a ray met a collider.
struct RaycastHit {
    Vector3 point;       // world space
    Vector3 normal;      // of the surface hit, facing the ray
    float distance = 0;  // from the ray's origin
    Ref<Collider> collider;
    int triangleIndex = -1;  // mesh and terrain hits; -1 otherwise

    Rigidbody* rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
    // The hit body's transform, else the collider's.
    Transform* transform() const;
};

}  // namespace sq
