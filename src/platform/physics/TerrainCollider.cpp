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
    r.Operation("RefreshShape", &TerrainCollider::RefreshShape);
}

ColliderGeometry TerrainCollider::geometry() const
{
    ColliderGeometry g;
    g.kind = ColliderKind::Terrain;
    g.size = size;
    g.resolution = resolution;
    g.vertexCount = heights.size();
    g.revision = revision_;
    return g;
}

bool TerrainCollider::HasValidHeights() const
{
    return resolution >= 2 &&
           heights.size() == static_cast<size_t>(resolution) * static_cast<size_t>(resolution);
}

float TerrainCollider::Sample(int x, int z) const
{
    if (!HasValidHeights()) return 0.0f;
    x = Mathf::Clamp(x, 0, resolution - 1);
    z = Mathf::Clamp(z, 0, resolution - 1);
    return heights[static_cast<size_t>(z) * static_cast<size_t>(resolution) + static_cast<size_t>(x)] *
           size.y;
}

float TerrainCollider::LocalHeight(float x, float z) const
{
    if (!HasValidHeights() || size.x == 0 || size.z == 0) return 0.0f;
    const float cells = static_cast<float>(resolution - 1);
    const float gx = Mathf::Clamp(x / size.x * cells, 0.0f, cells);
    const float gz = Mathf::Clamp(z / size.z * cells, 0.0f, cells);
    const int ix = Mathf::Min(static_cast<int>(gx), resolution - 2);
    const int iz = Mathf::Min(static_cast<int>(gz), resolution - 2);
    const float fx = gx - static_cast<float>(ix), fz = gz - static_cast<float>(iz);
    const float h00 = Sample(ix, iz), h10 = Sample(ix + 1, iz), h01 = Sample(ix, iz + 1),
                h11 = Sample(ix + 1, iz + 1);
    // The same split the physics shape uses, so the answer matches what a ray finds.
    if (fx + fz <= 1.0f) return h00 + (h10 - h00) * fx + (h01 - h00) * fz;
    return h11 + (h01 - h11) * (1.0f - fx) + (h10 - h11) * (1.0f - fz);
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
    float lo = 0, hi = 0;
    if (HasValidHeights()) {
        lo = hi = heights[0] * size.y;
        for (float h : heights) {
            lo = Mathf::Min(lo, h * size.y);
            hi = Mathf::Max(hi, h * size.y);
        }
    }
    Bounds b;
    bool first = true;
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
    auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    const Vector3 rel = Quaternion::Inverse(p.rotation) * (point - p.position);
    const Vector3 local{div(rel.x, p.scale.x), div(rel.y, p.scale.y), div(rel.z, p.scale.z)};
    const float x = Mathf::Clamp(local.x, Mathf::Min(0.0f, size.x), Mathf::Max(0.0f, size.x));
    const float z = Mathf::Clamp(local.z, Mathf::Min(0.0f, size.z), Mathf::Max(0.0f, size.z));
    const float h = LocalHeight(x, z);
    if (x == local.x && z == local.z && local.y <= h) return point;
    return p.position + p.rotation * Vector3::Scale({x, h, z}, p.scale);
}

}  // namespace sq
