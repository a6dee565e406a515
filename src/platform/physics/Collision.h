#pragma once

#include <vector>

#include "platform/core/Vector3.h"

namespace sq {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

// One point where two colliders touch.
struct ContactPoint {
    Vector3 point;   // world space, midway between the two surfaces
    Vector3 normal;  // from the other collider toward this one
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
    float separation = 0;  // negative while they overlap
};

// What OnCollisionEnter is told: the other side of a new contact. The
// pointers hold for the length of the call.
class Collision {
public:
    Collider* collider = nullptr;      // the other collider
    Rigidbody* rigidbody = nullptr;    // its body, if any
    GameObject* gameObject = nullptr;  // its object
    Transform* transform = nullptr;    // its body's transform, else its own
    std::vector<ContactPoint> contacts;
    Vector3 relativeVelocity;  // this side's velocity minus the other's, as they met

    int contactCount() const { return static_cast<int>(contacts.size()); }
    const ContactPoint& GetContact(int index) const { return contacts.at(static_cast<size_t>(index)); }
};

}  // namespace sq
