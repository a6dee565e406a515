/*
 * Describes a sphere to the physics code: local geometry, plus world bounds and nearest point for
 * a given pose. Both world answers use WorldRadius, so they agree on the scaled size.
 */
#include "platform/physics/SphereCollider.h"

#include "platform/reflect/TypeInfo.h"

namespace sq {

void SphereCollider::Reflect(Reflector& r)
{
    r.Base<Collider>();
    r.Field("center", &SphereCollider::center);
    r.Field("radius", &SphereCollider::radius);
}

ColliderGeometry SphereCollider::geometry() const
{
    ColliderGeometry g;
    g.kind = ColliderKind::Sphere;
    g.center = center;
    g.radius = radius;
    return g;
}

float SphereCollider::WorldRadius(const ShapePose& p) const
{
    // Signs are dropped, so mirroring does not matter: scale (1, -3, 2) with radius 0.5 gives 1.5.
    const float s =
        Mathf::Max(Mathf::Abs(p.scale.x), Mathf::Max(Mathf::Abs(p.scale.y), Mathf::Abs(p.scale.z)));
    return Mathf::Abs(radius) * s;
}

Bounds SphereCollider::ComputeBounds(const ShapePose& p) const
{
    const float r = WorldRadius(p);
    return {p.position, Vector3{r, r, r} * 2.0f};
}

Vector3 SphereCollider::ComputeClosestPoint(const ShapePose& p, Vector3 point) const
{
    // A sphere is a capsule whose two ends coincide.
    return CapsuleClosestPoint(p.position, p.position, WorldRadius(p), point);
}

}  // namespace sq
