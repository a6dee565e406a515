#include "enemies/Ragdoll.h"

#include "platform/animation/Animator.h"
#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/SkinnedMeshRenderer.h"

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
    SetSimulated(false);
}

// Kinematic bones that collide with nothing still cost the physics world a
// body each to follow every animated frame; a level's worth of animals spends
// more on that than on everything else they do. So while animated they stay
// out of the world altogether, with their joints, and join it when the
// ragdoll takes over (bodies first: a joint is made between bodies present).
void Ragdoll::SetSimulated(bool value)
{
    if (!value) {
        for (const Ref<CharacterJoint>& joint : joints_) {
            if (joint) joint->setEnabled(false);
        }
    }
    for (const Ref<Rigidbody>& body : rigidbodies) {
        if (body) body->setEnabled(value);
    }
    if (value) {
        for (const Ref<CharacterJoint>& joint : joints_) {
            if (joint) joint->setEnabled(true);
        }
    }
}

void Ragdoll::Collect()
{
    if (!root) {
        rigidbodies.clear();
        colliders.clear();
        joints_.clear();
        return;
    }
    rigidbodies = AllUnder<Rigidbody>(*root);
    colliders = AllUnder<Collider>(*root);
    joints_ = AllUnder<CharacterJoint>(*root);
}

void Ragdoll::ActivateRagDoll(bool activate, bool isKinematic)
{
    if (playerAnimator) playerAnimator->setEnabled(!activate);
    if (playerRB) playerRB->isKinematic = isKinematic;
    if (playerCollider) playerCollider->setEnabled(!activate);
    SetColliders(activate);
    SetRigidBodies(!activate);
    SetSimulated(activate);
    SetThrown(activate);
}

// Thrown bones leave the animal's object where it stood, and with it the box
// its renderer keeps while unseen: while they fly, the renderer is placed
// from them wherever they go, seen or not.
void Ragdoll::SetThrown(bool thrown)
{
    if (thrown) {
        for (SkinnedMeshRenderer* r : gameObject().GetComponentsInChildren<SkinnedMeshRenderer>(true)) {
            if (r->updateWhenOffscreen) continue;
            r->updateWhenOffscreen = true;
            thrown_.emplace_back(r);
        }
        return;
    }
    for (const Ref<SkinnedMeshRenderer>& r : thrown_) {
        if (r) r->updateWhenOffscreen = false;
    }
    thrown_.clear();
}

void Ragdoll::RemoveRagdoll()
{
    Collect();
    for (const Ref<CharacterJoint>& joint : joints_) {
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
    joints_.clear();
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
