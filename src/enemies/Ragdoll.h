#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

class Animator;
class CharacterJoint;
class Collider;
class Rigidbody;
class SkinnedMeshRenderer;
class Transform;

// Switches an animal's bones between an animated, kinematic skeleton and
// free-falling bodies held together by their joints.
class Ragdoll : public Component {
public:
    Ref<Transform> root;
    Ref<Animator> playerAnimator;
    Ref<Rigidbody> playerRB;
    Ref<Collider> playerCollider;
    Ref<Rigidbody> center;  // the bone that takes the death impulse
    std::vector<Ref<Rigidbody>> rigidbodies;
    std::vector<Ref<Collider>> colliders;

    static void Reflect(Reflector& r);

    void OnEnable() override;

    void ActivateRagDoll(bool activate, bool isKinematic);
    void EnableRagdoll() { ActivateRagDoll(true, true); }
    void RemoveRagdoll();
    void SetColliders(bool value);
    void SetRigidBodies(bool value);

private:
    void Collect();
    void SetSimulated(bool value);
    void SetThrown(bool thrown);

    std::vector<Ref<CharacterJoint>> joints_;
    // The renderers told to place themselves from the bones while they fly.
    std::vector<Ref<SkinnedMeshRenderer>> thrown_;
    bool setUp_ = false;
};

}  // namespace sq
