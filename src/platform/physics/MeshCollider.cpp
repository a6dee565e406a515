/*
 * Holds a triangle mesh and answers bounds and nearest-point queries by walking its lists in world
 * space. Changes to the lists reach the physics world through the geometry summary, which carries
 * counts and a revision rather than the contents.
 */
#include "platform/physics/MeshCollider.h"

#include <limits>
#include <utility>

#include "platform/reflect/TypeInfo.h"

namespace sq {

namespace {

// The nearest point of triangle abc to p (Ericson, Real-Time Collision
// Detection, 5.1.5): walk the Voronoi regions of the corners and edges.
Vector3 ClosestOnTriangle(Vector3 p, Vector3 a, Vector3 b, Vector3 c)
{
    const Vector3 ab = b - a, ac = c - a, ap = p - a;
    const float d1 = Vector3::Dot(ab, ap), d2 = Vector3::Dot(ac, ap);
    if (d1 <= 0 && d2 <= 0) return a;
    const Vector3 bp = p - b;
    const float d3 = Vector3::Dot(ab, bp), d4 = Vector3::Dot(ac, bp);
    if (d3 >= 0 && d4 <= d3) return b;
    const float vc = d1 * d4 - d3 * d2;
    // Beside edge ab, d1 and -d3 measure how far p lies along it from each end. With a = (0,0,0),
    // b = (4,0,0) and p = (1,-1,0), d1 = 4 and d3 = -12, so the fraction is 4/16 and the answer
    // (1,0,0).
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
    const Vector3 cp = p - c;
    const float d5 = Vector3::Dot(ab, cp), d6 = Vector3::Dot(ac, cp);
    if (d6 >= 0 && d5 <= d6) return c;
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    const float denom = 1.0f / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

Vector3 ToWorld(const ShapePose& p, Vector3 local)
{
    return p.position + p.rotation * Vector3::Scale(local, p.scale);
}

}  // namespace

void MeshCollider::Reflect(Reflector& r)
{
    r.Base<Collider>();
    r.Field("vertices", &MeshCollider::vertices);
    r.Field("triangles", &MeshCollider::triangles);
    r.Field("convex", &MeshCollider::convex);
    r.Operation("RefreshShape", &MeshCollider::RefreshShape);
}

void MeshCollider::SetMesh(std::vector<Vector3> newVertices, std::vector<int32_t> newTriangles)
{
    vertices = std::move(newVertices);
    triangles = std::move(newTriangles);
    // A new mesh may have the same counts as the old one, so only the revision is sure to make the
    // geometry compare as different.
    ++revision_;
}

ColliderGeometry MeshCollider::geometry() const
{
    ColliderGeometry g;
    g.kind = convex ? ColliderKind::ConvexMesh : ColliderKind::Mesh;
    g.vertexCount = vertices.size();
    g.indexCount = triangles.size();
    g.revision = revision_;
    return g;
}

Bounds MeshCollider::ComputeBounds(const ShapePose& p) const
{
    if (vertices.empty()) return {p.position, Vector3::zero()};
    // Starting from a real vertex keeps the world origin from being drawn into the box.
    Vector3 lo = ToWorld(p, vertices[0]), hi = lo;
    for (const Vector3& v : vertices) {
        const Vector3 w = ToWorld(p, v);
        lo = Vector3::Min(lo, w);
        hi = Vector3::Max(hi, w);
    }
    Bounds b;
    b.SetMinMax(lo, hi);
    return b;
}

Vector3 MeshCollider::ComputeClosestPoint(const ShapePose& p, Vector3 point) const
{
    Vector3 best = point;
    float bestDist = std::numeric_limits<float>::infinity();
    const auto n = static_cast<int32_t>(vertices.size());
    // Adding 2 to i, not subtracting it from the unsigned size, keeps short lists from wrapping;
    // one or two leftover indices are ignored.
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        const int32_t ia = triangles[i], ib = triangles[i + 1], ic = triangles[i + 2];
        // Triangles with an index outside the vertex list are skipped; if none remains, the query
        // point itself is returned.
        if (ia < 0 || ib < 0 || ic < 0 || ia >= n || ib >= n || ic >= n) continue;
        // Corners go to world space first, since uneven scale can change which point is nearest.
        const Vector3 q = ClosestOnTriangle(point, ToWorld(p, vertices[static_cast<size_t>(ia)]),
                                            ToWorld(p, vertices[static_cast<size_t>(ib)]),
                                            ToWorld(p, vertices[static_cast<size_t>(ic)]));
        const float d = (q - point).sqrMagnitude();
        if (d < bestDist) {
            bestDist = d;
            best = q;
        }
    }
    return best;
}

}  // namespace sq
