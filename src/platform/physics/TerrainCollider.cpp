/*
 * Answers questions about ground made of height samples: a summary of its geometry, the surface
 * height at a point, its world bounds and the point on it for a given position. Samples are read
 * through the accessors that prefer the shared asset, so the answers agree on one source. The work
 * is done in the object's frame and then carried to the world.
 */
#include "platform/physics/TerrainCollider.h"

#include <cmath>

#include "platform/core/Transform.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

void TerrainCollider::Reflect(Reflector& r)
{
    r.Base<Collider>();
    r.Field("resolution", &TerrainCollider::resolution);
    r.Field("size", &TerrainCollider::size);
    r.Field("heights", &TerrainCollider::heights);
    r.Field("heightField", &TerrainCollider::heightField);
    r.Operation("RefreshShape", &TerrainCollider::RefreshShape);
}

ColliderGeometry TerrainCollider::geometry() const
{
    ColliderGeometry g;
    g.kind = ColliderKind::Terrain;
    g.size = fieldSize();
    g.resolution = fieldResolution();
    // An edit in place leaves this count as it was, so the revision has to reveal it.
    g.vertexCount = fieldHeights().size();
    // Both counters only grow, so their sum changes whenever either does.
    g.revision = revision_ + (heightField ? heightField->revision() : 0u);
    return g;
}

bool TerrainCollider::HasValidHeights() const
{
    const int32_t n = fieldResolution();
    // Widening before the multiplication keeps a large n from overflowing int32_t, and testing n
    // >= 2 first keeps a negative one out of the cast.
    return n >= 2 && fieldHeights().size() == static_cast<size_t>(n) * static_cast<size_t>(n);
}

float TerrainCollider::LocalHeight(float x, float z) const
{
    return HeightField::HeightAt(fieldResolution(), fieldSize(), fieldHeights(), x, z);
}

float TerrainCollider::SampleHeight(Vector3 worldPosition) const
{
    if (!attached()) return LocalHeight(worldPosition.x, worldPosition.z);
    const Transform& t = transform();
    const Vector3 local = t.InverseTransformPoint(worldPosition);
    return t.TransformPoint({local.x, LocalHeight(local.x, local.z), local.z}).y;
}

Bounds TerrainCollider::ComputeBounds(const ShapePose& p) const
{
    // Samples that do not fit the resolution leave both at 0, the box of a flat field.
    float lo = 0, hi = 0;
    const Vector3 size = fieldSize();
    if (HasValidHeights()) {
        const std::vector<float>& heights = fieldHeights();
        // Scaled heights are compared, not the raw fractions, so lo stays at or below hi even when
        // size.y is negative.
        lo = hi = heights[0] * size.y;
        for (float h : heights) {
            lo = Mathf::Min(lo, h * size.y);
            hi = Mathf::Max(hi, h * size.y);
        }
    }
    Bounds b;
    bool first = true;
    // Each bit of i picks one side: i = 5 gives (size.x, lo, size.z). All eight corners are
    // needed, since a rotation can make any of them the outermost.
    for (int i = 0; i < 8; ++i) {
        const Vector3 local{(i & 1) ? size.x : 0.0f, (i & 2) ? hi : lo, (i & 4) ? size.z : 0.0f};
        const Vector3 w = p.position + p.rotation * Vector3::Scale(local, p.scale);
        if (first) {
            b = {w, Vector3::zero()};
            first = false;
        } else {
            b.Encapsulate(w);
        }
    }
    return b;
}

Vector3 TerrainCollider::ComputeClosestPoint(const ShapePose& p, Vector3 point) const
{
    // An axis scaled to zero has no inverse; it maps to 0.
    auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    const Vector3 rel = Quaternion::Inverse(p.rotation) * (point - p.position);
    const Vector3 local{div(rel.x, p.scale.x), div(rel.y, p.scale.y), div(rel.z, p.scale.z)};
    const Vector3 size = fieldSize();
    const float x = Mathf::Clamp(local.x, Mathf::Min(0.0f, size.x), Mathf::Max(0.0f, size.x));
    const float z = Mathf::Clamp(local.z, Mathf::Min(0.0f, size.z), Mathf::Max(0.0f, size.z));
    const float h = LocalHeight(x, z);
    // Clamp returns a value within its limits unchanged, so equality means the point lies over the
    // field. At or below the surface it is inside the ground and is its own closest point.
    if (x == local.x && z == local.z && local.y <= h) return point;
    return p.position + p.rotation * Vector3::Scale({x, h, z}, p.scale);
}

}  // namespace sq
