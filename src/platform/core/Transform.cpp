/*
 * Walks parent links to turn local position, rotation and scale into world values on each read; no
 * world value is cached, so a read costs one step per ancestor. World writes go the other way:
 * they are converted through the parent into local fields, then counted as a change. An object is
 * listed either in its parent's children_ or, without a parent, in its scene's roots_, and
 * SetParent keeps those lists, parent_ and the change count in agreement.
 */
#include "platform/core/Transform.h"

#include <algorithm>

#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

void Transform::Reflect(Reflector& r)
{
    // Through the setters, so that a write by name (a scene file, the
    // console's `set`) counts as a change like any other.
    r.Property("localPosition", &Transform::localPosition, &Transform::setLocalPosition);
    r.Property("localRotation", &Transform::localRotation, &Transform::setLocalRotation);
    // Writes the same stored quaternion as localRotation. No angles are kept, so a read derives
    // them from the quaternion.
    r.Property("localEulerAngles", &Transform::localEulerAngles, &Transform::setLocalEulerAngles);
    r.Property("localScale", &Transform::localScale, &Transform::setLocalScale);
    r.Property("position", &Transform::position, &Transform::setPosition);
    r.Property("eulerAngles", &Transform::eulerAngles, &Transform::setEulerAngles);
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays)
{
    if (newParent == parent_) return;
    // Walks up from the new parent; meeting this object means it would become its own ancestor,
    // and every upward loop here would then run forever.
    for (Transform* t = newParent; t; t = t->parent_) {
        if (t == this) return;  // would make a cycle
    }
    // An object being destroyed frees its whole subtree: nothing may move
    // into it (it would be freed with it) or out of it (its new parent would
    // keep a freed child).
    if (gameObject().destroying_ || (newParent && newParent->gameObject().destroying_)) {
        Debug::LogError("Cannot move " + gameObject().name + " under " +
                            (newParent ? newParent->gameObject().name : std::string("the scene root")) +
                            ": one of them is being destroyed",
                        &gameObject());
        return;
    }
    // The world pose and count must be taken before unlinking, because all four are derived
    // through the old parent_.
    const Vector3 worldPos = position();
    const Quaternion worldRot = rotation();
    const Vector3 worldScale = lossyScale();
    const uint32_t countBefore = changeCount();

    GameObject& go = gameObject();
    Scene& scene = go.scene();
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    } else {
        scene.roots_.erase(std::remove(scene.roots_.begin(), scene.roots_.end(), &go), scene.roots_.end());
    }
    // Makes the object a root first, so that a move to another scene handles a root object with no
    // tie to its old parent. Its entry in the target's roots_ is then erased, since a child is
    // listed only by its parent.
    parent_ = nullptr;
    scene.roots_.push_back(&go);
    if (newParent) {
        Scene& target = newParent->gameObject().scene();
        if (&target != &scene) Engine::current().scenes().Move(go, target);
        target.roots_.erase(std::remove(target.roots_.begin(), target.roots_.end(), &go),
                            target.roots_.end());
        parent_ = newParent;
        newParent->children_.push_back(this);
    }
    if (worldPositionStays) {
        setPosition(worldPos);
        setRotation(worldRot);
        // Scale is divided per axis: a world scale of 2 under a parent scale of 4 gives a local
        // 0.5. Where the parent's scale is 0 no quotient exists, and the world value is stored as
        // it is.
        const Vector3 ps = parent_ ? parent_->lossyScale() : Vector3::one();
        auto div = [](float a, float b) { return b != 0 ? a / b : a; };
        localScale_ = {div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)};
    }
    // The new parent's count may be lower than the old one's: one more than
    // before keeps the whole subtree's counts moving forward.
    ownChanges_ = countBefore + 1 - (parent_ ? parent_->changeCount() : 0);
    go.RefreshActiveInHierarchy();
}

Transform& Transform::root()
{
    Transform* t = this;
    while (t->parent_)
        t = t->parent_;
    return *t;
}

// An empty path returns this transform itself. Each level takes the first child with a matching
// name and never backtracks: if two children are called "Panel", "Panel/Button" looks only in the
// first.
Transform* Transform::Find(std::string_view path) const
{
    const Transform* at = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        // Without a slash the npos length takes the whole remainder, which is the last name.
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : at->children_) {
            if (c->gameObject().name == part) {
                next = c;
                break;
            }
        }
        if (!next) return nullptr;
        at = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<Transform*>(at);
}

int Transform::GetSiblingIndex() const
{
    if (!parent_) {
        const auto& roots = gameObject().scene().rootObjects();
        return static_cast<int>(std::find(roots.begin(), roots.end(), &gameObject()) - roots.begin());
    }
    const auto& s = parent_->children_;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index)
{
    if (!parent_) return;
    auto& s = parent_->children_;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    // Clamped after the removal, so size() is the end position: among 3 children, index 5 becomes
    // 2 and puts this one last.
    index = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + index, this);
}

// A transform counts as a child of itself, as the walk starts at this.
bool Transform::IsChildOf(const Transform& other) const
{
    for (const Transform* t = this; t; t = t->parent_) {
        if (t == &other) return true;
    }
    return false;
}

Quaternion Transform::rotation() const
{
    Quaternion q = localRotation_;
    for (const Transform* p = parent_; p; p = p->parent_)
        q = p->localRotation_ * q;
    return q;
}

// A per-axis product up the chain that ignores rotations, so under a rotated, unevenly scaled
// parent it is only an approximation of the true scale.
Vector3 Transform::lossyScale() const
{
    Vector3 s = localScale_;
    for (const Transform* p = parent_; p; p = p->parent_)
        s = Vector3::Scale(p->localScale_, s);
    return s;
}

Vector3 Transform::position() const
{
    return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

void Transform::setPosition(const Vector3& p)
{
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    MarkChanged();
}

void Transform::setRotation(const Quaternion& q)
{
    localRotation_ = (parent_ ? Quaternion::Inverse(parent_->rotation()) * q : q).normalized();
    MarkChanged();
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q)
{
    setPosition(p);
    setRotation(q);
}

void Transform::Rotate(const Vector3& axis, float degrees, Space relativeTo)
{
    if (relativeTo == Space::Self) {
        // Multiplying on the right turns about the object's own axes; the world branch multiplies
        // on the left of the world rotation, turning about the world's axes.
        setLocalRotation(localRotation_ * Quaternion::AngleAxis(degrees, axis));
    } else {
        setRotation(Quaternion::AngleAxis(degrees, axis) * rotation());
    }
}

void Transform::Rotate(const Vector3& eulers, Space relativeTo)
{
    const Quaternion e = Quaternion::Euler(eulers);
    if (relativeTo == Space::Self) {
        setLocalRotation(localRotation_ * e);
    } else {
        setRotation(e * rotation());
    }
}

void Transform::Translate(const Vector3& t, Space relativeTo)
{
    // TransformDirection leaves scale out, so a step of 1 along the object's own axis covers 1
    // world unit even when the object is scaled.
    setPosition(position() + (relativeTo == Space::Self ? TransformDirection(t) : t));
}

void Transform::LookAt(const Vector3& target, const Vector3& worldUp)
{
    const Vector3 d = target - position();
    // Closer than about 1e-6 units there is no usable direction, so the rotation stays as it was.
    if (d.sqrMagnitude() < 1e-12f) return;
    setRotation(Quaternion::LookRotation(d, worldUp));
}

void Transform::LookAt(const Transform& target, const Vector3& worldUp)
{
    LookAt(target.position(), worldUp);
}

Vector3 Transform::TransformPoint(const Vector3& local) const
{
    Vector3 p = local;
    for (const Transform* t = this; t; t = t->parent_) {
        // Scale, then rotate, then translate at each level. Local (1, 0, 0) under an unrotated
        // transform at (10, 0, 0) with scale 2 gives (12, 0, 0).
        p = t->localRotation_ * Vector3::Scale(t->localScale_, p) + t->localPosition_;
    }
    return p;
}

Vector3 Transform::TransformDirection(const Vector3& local) const
{
    return rotation() * local;
}

Vector3 Transform::TransformVector(const Vector3& local) const
{
    Vector3 v = local;
    for (const Transform* t = this; t; t = t->parent_)
        v = t->localRotation_ * Vector3::Scale(t->localScale_, v);
    return v;
}

Vector3 Transform::InverseTransformPoint(const Vector3& world) const
{
    // Recurses to the root first, then undoes each level on the way down in reverse order:
    // translation, rotation, scale.
    const Vector3 parentLocal = parent_ ? parent_->InverseTransformPoint(world) : world;
    const Vector3 p = Quaternion::Inverse(localRotation_) * (parentLocal - localPosition_);
    // An axis scaled to 0 has no inverse, so its coordinate becomes 0 instead of infinity or NaN.
    auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    return {div(p.x, localScale_.x), div(p.y, localScale_.y), div(p.z, localScale_.z)};
}

Vector3 Transform::InverseTransformDirection(const Vector3& world) const
{
    return Quaternion::Inverse(rotation()) * world;
}

}  // namespace sq
