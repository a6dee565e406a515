#include "enemies/Ragdoll.h"

#include "platform/animation/Animator.h"
#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace sq {

namespace {

template <class T>
std::vector<Ref<T>> AllUnder(const Transform& root)
{
    std::vector<Ref<T>> out;
    for (T* c : root.gameObject().GetComponentsInChildren<T>(true)) out.emplace_back(c);
    return out;
}

}  // namespace

void Ragdoll::OnEnable()
{
    if (setUp_) return;
    setUp_ = true;
    if (!playerAnimator) playerAnimator = GetComponent<Animator>();
    Collect();
    // Alive, the model is an animated skeleton that nothing collides with.
    SetColliders(false);
    SetRigidBodies(true);
}

void Ragdoll::Collect()
{
    if (!root) {
        rigidbodies.clear();
        colliders.clear();
        return;
    }
    rigidbodies = AllUnder<Rigidbody>(*root);
    colliders = AllUnder<Collider>(*root);
}

void Ragdoll::ActivateRagDoll(bool activate, bool isKinematic)
{
    if (playerAnimator) playerAnimator->setEnabled(!activate);
    if (playerRB) playerRB->isKinematic = isKinematic;
    if (playerCollider) playerCollider->setEnabled(!activate);
    SetColliders(activate);
    SetRigidBodies(!activate);
}

void Ragdoll::RemoveRagdoll()
{
    Collect();
    std::vector<Ref<CharacterJoint>> joints;
    if (root) joints = AllUnder<CharacterJoint>(*root);
    for (const Ref<CharacterJoint>& joint : joints) {
        if (joint) DestroyImmediate(*joint);
    }
    for (const Ref<Rigidbody>& body : rigidbodies) {
        if (body) DestroyImmediate(*body);
    }
    for (const Ref<Collider>& collider : colliders) {
        if (collider) DestroyImmediate(*collider);
    }
    rigidbodies.clear();
    colliders.clear();
    Debug::Log("Ragdoll Removed", this);
}

void Ragdoll::SetColliders(bool value)
{
    for (const Ref<Collider>& collider : colliders) {
        if (collider) collider->setEnabled(value);
    }
}

void Ragdoll::SetRigidBodies(bool value)
{
    for (const Ref<Rigidbody>& body : rigidbodies) {
        if (body) body->isKinematic = value;
    }
}

void Ragdoll::Reflect(Reflector& r)
{
    r.Field("root", &Ragdoll::root);
    r.Field("playerAnimator", &Ragdoll::playerAnimator);
    r.Field("playerRB", &Ragdoll::playerRB);
    r.Field("playerCollider", &Ragdoll::playerCollider);
    r.Field("center", &Ragdoll::center);
    r.Field("rigidbodies", &Ragdoll::rigidbodies);
    r.Field("colliders", &Ragdoll::colliders);
    r.Operation("ActivateRagDoll", &Ragdoll::ActivateRagDoll);
    r.Operation("EnableRagdoll", &Ragdoll::EnableRagdoll);
    r.Operation("RemoveRagDoll", &Ragdoll::RemoveRagdoll);
    r.Operation("RemoveRagdoll", &Ragdoll::RemoveRagdoll);
    r.Operation("SetColliders", &Ragdoll::SetColliders);
    r.Operation("SetRigidBodies", &Ragdoll::SetRigidBodies);
}

}  // namespace sq
