/*
 * Describes a box to physics as raw geometry in the object's frame, and answers bounds and
 * closest-point queries for a given pose. Both queries size the box through HalfExtents, so they
 * agree on scale.
 */
#include "platform/physics/BoxCollider.h"

#include "platform/reflect/TypeInfo.h"

namespace sq {

void BoxCollider::Reflect(Reflector& r)
{
    r.Base<Collider>();
    r.Field("center", &BoxCollider::center);
    r.Field("size", &BoxCollider::size);
}

ColliderGeometry BoxCollider::geometry() const
{
    ColliderGeometry g;
    g.kind = ColliderKind::Box;
    g.center = center;
    g.size = size;
    return g;
}

Vector3 BoxCollider::HalfExtents(const ShapePose& p) const
{
    const Vector3 s = Vector3::Scale(size, p.scale) * 0.5f;
    // A mirrored scale would give negative halves and turn the clamp ranges in ComputeClosestPoint
    // inside out.
    return {Mathf::Abs(s.x), Mathf::Abs(s.y), Mathf::Abs(s.z)};
}

Bounds BoxCollider::ComputeBounds(const ShapePose& p) const
{
    const Vector3 h = HalfExtents(p);
    // Each world axis gets the absolute projections of the three box axes.
    const Vector3 ax = p.rotation * Vector3::right(), ay = p.rotation * Vector3::up(),
                  az = p.rotation * Vector3::forward();
    // With halves 2, 1, 1 turned 45 degrees about z, the x reach is 0.71 * 2 + 0.71 * 1, about
    // 2.12.
    const Vector3 e{Mathf::Abs(ax.x) * h.x + Mathf::Abs(ay.x) * h.y + Mathf::Abs(az.x) * h.z,
                    Mathf::Abs(ax.y) * h.x + Mathf::Abs(ay.y) * h.y + Mathf::Abs(az.y) * h.z,
                    Mathf::Abs(ax.z) * h.x + Mathf::Abs(ay.z) * h.y + Mathf::Abs(az.z) * h.z};
    return {p.position, e * 2.0f};
}

Vector3 BoxCollider::ComputeClosestPoint(const ShapePose& p, Vector3 point) const
{
    const Vector3 h = HalfExtents(p);
    const Vector3 local = Quaternion::Inverse(p.rotation) * (point - p.position);
    const Vector3 clamped{Mathf::Clamp(local.x, -h.x, h.x), Mathf::Clamp(local.y, -h.y, h.y),
                          Mathf::Clamp(local.z, -h.z, h.z)};
    // A point inside is its own answer, returned as given to spare it the rounding of rotating
    // back.
    if (clamped == local) return point;
    return p.position + p.rotation * clamped;
}

}  // namespace sq
