#pragma once

#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Vector3.h"

namespace sq {

class Reflector;

enum class Space { World = 0, Self = 1 };

// Position, rotation and scale of an object, relative to its parent, and the
// ordered list of its children. World values are derived on demand.
class Transform final : public Component {
public:
    static void Reflect(Reflector& r);

    Transform* parent() const { return parent_; }
    // With worldPositionStays the object keeps its world pose; otherwise its
    // local values are kept and it moves with the new parent.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    Transform& root();

    int childCount() const { return static_cast<int>(children_.size()); }
    Transform& GetChild(int index) const { return *children_.at(static_cast<size_t>(index)); }
    // A direct child by name, or a path of names "Panel/Button".
    Transform* Find(std::string_view path) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    bool IsChildOf(const Transform& other) const;

    const Vector3& localPosition() const { return localPosition_; }
    const Quaternion& localRotation() const { return localRotation_; }
    const Vector3& localScale() const { return localScale_; }
    void setLocalPosition(const Vector3& v)
    {
        localPosition_ = v;
        MarkChanged();
    }
    void setLocalRotation(const Quaternion& q)
    {
        localRotation_ = q.normalized();
        MarkChanged();
    }
    // Asks the memory for what a write of the local values touches, ahead of
    // a loop that writes many transforms (the animator's bones).
    void PrefetchLocals() const
    {
        __builtin_prefetch(&localPosition_, 1);
        __builtin_prefetch(&ownChanges_, 1);
    }
    // For a writer that made the rotation unit length itself (the animator,
    // which compares before it writes): stored bit for bit as given.
    void setLocalRotationNormalized(const Quaternion& unit)
    {
        localRotation_ = unit;
        MarkChanged();
    }
    void setLocalScale(const Vector3& v)
    {
        localScale_ = v;
        MarkChanged();
    }
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void setLocalEulerAngles(const Vector3& e) { setLocalRotation(Quaternion::Euler(e)); }

    // Counts changes of the world pose: a write to this transform's local
    // values, to an ancestor's, or a new parent. Readers (physics, renderer)
    // keep the count they last acted on and compare, never reset it, so any
    // number of them can watch one transform. Every write counts, by setter
    // or by name (scene load, console `set`, any reflected write: those go
    // through the setters). Costs a walk up the parents, so a write costs the
    // same however many bones hang below the transform.
    uint32_t changeCount() const
    {
        uint32_t n = ownChanges_;
        for (const Transform* p = parent_; p; p = p->parent_)
            n += p->ownChanges_;
        return n;
    }

    Vector3 position() const;
    Quaternion rotation() const;
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    Vector3 lossyScale() const;
    void setPosition(const Vector3& worldPosition);
    void setRotation(const Quaternion& worldRotation);
    void setEulerAngles(const Vector3& e) { setRotation(Quaternion::Euler(e)); }
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);

    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    void setForward(const Vector3& f) { setRotation(Quaternion::LookRotation(f)); }

    void Rotate(const Vector3& axis, float degrees, Space relativeTo = Space::Self);
    void Rotate(const Vector3& eulers, Space relativeTo = Space::Self);
    void Translate(const Vector3& translation, Space relativeTo = Space::Self);
    void LookAt(const Vector3& worldTarget, const Vector3& worldUp = Vector3::up());
    void LookAt(const Transform& target, const Vector3& worldUp = Vector3::up());

    Vector3 TransformPoint(const Vector3& local) const;
    Vector3 TransformDirection(const Vector3& local) const;
    Vector3 TransformVector(const Vector3& local) const;
    Vector3 InverseTransformPoint(const Vector3& world) const;
    Vector3 InverseTransformDirection(const Vector3& world) const;

    const std::vector<Transform*>& children() const { return children_; }

private:
    friend class GameObject;
    friend class SceneLoader;

    // Bumps the count of this transform and so of every descendant.
    void MarkChanged() { ++ownChanges_; }

    Vector3 localPosition_ = Vector3::zero();
    Quaternion localRotation_ = Quaternion::identity();
    Vector3 localScale_ = Vector3::one();
    // Writes to this transform's own values; a descendant's count adds up its
    // ancestors' (wrapping arithmetic: readers only compare for equality).
    // Beside the local values, so that a write touches as few cache lines as it can.
    uint32_t ownChanges_ = 0;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
};

}  // namespace sq
