/*
 * Takes the six planes out of a view-projection matrix and tests boxes against them by centre
 * distance and reach along each normal.
 */
#include "platform/render/Frustum.h"

#include <array>
#include <cmath>

#include "platform/render/Matrix4.h"

namespace sq {

Frustum Frustum::FromViewProjection(const Matrix4& m)
{
    auto row = [&](int r) { return std::array<float, 4>{m.at(r, 0), m.at(r, 1), m.at(r, 2), m.at(r, 3)}; };
    const auto r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    // Inside means -w <= x <= w in clip space. x >= -w says that row 3 plus row 0, times the
    // point, is at least 0, so sums give the left, bottom and near planes and differences the
    // right, top and far ones.
    const std::array<float, 4> rows[6] = {
        {r3[0] + r0[0], r3[1] + r0[1], r3[2] + r0[2], r3[3] + r0[3]},
        {r3[0] - r0[0], r3[1] - r0[1], r3[2] - r0[2], r3[3] - r0[3]},
        {r3[0] + r1[0], r3[1] + r1[1], r3[2] + r1[2], r3[3] + r1[3]},
        {r3[0] - r1[0], r3[1] - r1[1], r3[2] - r1[2], r3[3] - r1[3]},
        {r3[0] + r2[0], r3[1] + r2[1], r3[2] + r2[2], r3[3] + r2[3]},
        {r3[0] - r2[0], r3[1] - r2[1], r3[2] - r2[2], r3[3] - r2[3]},
    };
    Frustum f;
    for (int i = 0; i < 6; ++i) {
        const Vector3 n{rows[i][0], rows[i][1], rows[i][2]};
        const float len = n.magnitude();
        f.planes[i] = {len > 0 ? n / len : n, len > 0 ? rows[i][3] / len : rows[i][3]};
    }
    return f;
}

bool Frustum::Overlaps(const BoundingBox& b) const
{
    const Vector3 c = b.center(), e = b.extents();
    for (const Plane& p : planes) {
        // Extents (1, 2, 3) on normal (0.6, 0.8, 0) reach 2.2, so a centre at -2 passes and one at
        // -3 fails.
        const float r = e.x * std::fabs(p.n.x) + e.y * std::fabs(p.n.y) + e.z * std::fabs(p.n.z);
        if (Vector3::Dot(p.n, c) + p.d < -r) return false;
    }
    return true;
}

}  // namespace sq
