#pragma once

#include "platform/core/Vector3.h"

namespace sq {

class CharacterController;
class Collider;
class GameObject;
class Rigidbody;
class Transform;

// One collider a character controller touched during a move, handed to
// OnControllerColliderHit of the controller's components. The pointers hold
// for the length of the call.
class ControllerColliderHit {
public:
    CharacterController* controller = nullptr;
    Collider* collider = nullptr;      // what was touched
    Rigidbody* rigidbody = nullptr;    // the body it belongs to, if any
    GameObject* gameObject = nullptr;  // the touched collider's object
    Transform* transform = nullptr;    // and its transform
    Vector3 point;                     // the contact, world space
    Vector3 normal;                    // of the touched surface, pointing at the controller
    Vector3 moveDirection;             // the direction of the move, unit length
    float moveLength = 0;              // how far the capsule went in that pass before it touched
};

}  // namespace sq
