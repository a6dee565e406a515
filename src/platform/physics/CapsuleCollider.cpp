/*
 * Reduces a posed capsule to an inner segment and a radius in world space; bounds and closest
 * points are both worked out from that pair.
 */
#include "platform/physics/CapsuleCollider.h"

#include "platform/reflect/TypeInfo.h"

namespace sq {

void CapsuleCollider::Reflect(Reflector& r)
{
    r.Base<Collider>();
    r.Field("center", &CapsuleCollider::center);
    r.Field("radius", &CapsuleCollider::radius);
    r.Field("height", &CapsuleCollider::height);
    r.Field("direction", &CapsuleCollider::direction);
}

ColliderGeometry CapsuleCollider::geometry() const
{
    ColliderGeometry g;
    g.kind = ColliderKind::Capsule;
    g.center = center;
    g.radius = radius;
    g.height = height;
    // WorldSegment clamps the same way, so an out-of-range direction picks the same axis in both.
    g.direction = Mathf::Clamp(direction, 0, 2);
    return g;
}

void CapsuleCollider::WorldSegment(const ShapePose& p, Vector3& a, Vector3& b, float& worldRadius) const
{
    const int axis = Mathf::Clamp(direction, 0, 2);
    const Vector3 s{Mathf::Abs(p.scale.x), Mathf::Abs(p.scale.y), Mathf::Abs(p.scale.z)};
    // Along y with scale (2, 3, 1), the radius grows by 2 and the height by 3.
    const float across = axis == 0   ? Mathf::Max(s.y, s.z)
                         : axis == 1 ? Mathf::Max(s.x, s.z)
                                     : Mathf::Max(s.x, s.y);
    worldRadius = Mathf::Abs(radius) * across;
    // Each cap takes one radius off its end: height 2 and radius 0.5 at scale 1 leave a half
    // segment of 0.5. A height under twice the radius leaves 0, which makes a sphere.
    const float half = Mathf::Max(0.0f, Mathf::Abs(height) * s[axis] * 0.5f - worldRadius);
    Vector3 local;
    local[axis] = half;
    const Vector3 up = p.rotation * local;
    a = p.position - up;
    b = p.position + up;
}

Bounds CapsuleCollider::ComputeBounds(const ShapePose& p) const
{
    Vector3 a, b;
    float r;
    WorldSegment(p, a, b, r);
    return CapsuleBounds(a, b, r);
}

Vector3 CapsuleCollider::ComputeClosestPoint(const ShapePose& p, Vector3 point) const
{
    Vector3 a, b;
    float r;
    WorldSegment(p, a, b, r);
    return CapsuleClosestPoint(a, b, r, point);
}

}  // namespace sq
