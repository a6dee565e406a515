/*
 * Enters shapes into the physics world while they are enabled and answers spatial questions about
 * them. The public queries first check that the collider is attached, then take a fresh pose and
 * hand it to the subclass's Compute method, so they follow the transform as it is now.
 */
#include "platform/physics/Collider.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

Collider::~Collider()
{
    // Normally gone in OnDisable; this covers a component freed some other way.
    if (record_) {
        if (PhysicsWorld* w = PhysicsWorld::Find()) w->Remove(*this);
    }
}

void Collider::Reflect(Reflector& r)
{
    r.Field("isTrigger", &Collider::isTrigger);
}

void Collider::OnEnable()
{
    PhysicsWorld::Get().Add(*this);
}

void Collider::OnDisable()
{
    if (record_) {
        if (PhysicsWorld* w = PhysicsWorld::Find()) w->Remove(*this);
    }
}

void Collider::OnDestroy()
{
    OnDisable();
}

Rigidbody* Collider::attachedRigidbody() const
{
    if (!attached()) return nullptr;
    // With a record, the world's answer is final, even when it is null; the walk up the parents
    // serves only colliders it does not hold.
    if (record_) {
        if (PhysicsWorld* w = PhysicsWorld::Find()) return w->AttachedBody(*this);
    }
    return gameObject().GetComponentInParent<Rigidbody>();
}

ShapePose Collider::pose() const
{
    const Transform& t = transform();
    const Vector3 s = t.lossyScale();
    const Quaternion q = t.rotation();
    // The centre offset is scaled before it is turned, because scale acts along the object's own
    // axes.
    return {t.position() + q * Vector3::Scale(geometry().center, s), q, s};
}

Bounds Collider::bounds() const
{
    if (!attached() || !isActiveAndEnabled()) return {};
    return ComputeBounds(pose());
}

Vector3 Collider::ClosestPoint(Vector3 position) const
{
    if (!attached()) return position;
    return ComputeClosestPoint(pose(), position);
}

Bounds Collider::CapsuleBounds(Vector3 a, Vector3 b, float radius)
{
    const Vector3 r{radius, radius, radius};
    Bounds out;
    out.SetMinMax(Vector3::Min(a, b) - r, Vector3::Max(a, b) + r);
    return out;
}

Vector3 Collider::CapsuleClosestPoint(Vector3 a, Vector3 b, float radius, Vector3 point)
{
    const Vector3 ab = b - a;
    const float len2 = ab.sqrMagnitude();
    // When both ends coincide the capsule is a sphere, and t = 0 avoids dividing by zero.
    const float t = len2 > 0 ? Mathf::Clamp01(Vector3::Dot(point - a, ab) / len2) : 0.0f;
    const Vector3 onAxis = a + ab * t;
    const Vector3 d = point - onAxis;
    const float dist = d.magnitude();
    if (dist <= radius) return point;
    // For a = (0,0,0), b = (0,2,0), radius 0.5 and point (2,1,0), t is 0.5, the axis point is
    // (0,1,0) and the result (0.5,1,0).
    return onAxis + d * (radius / dist);
}

}  // namespace sq
