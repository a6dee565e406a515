/*
 * Builds, applies, inverts and multiplies 4x4 matrices stored column by column, so row r of column
 * c is m[c * 4 + r]. Points are column vectors: in a * b, b acts first. View and the two
 * projections share one convention, with the camera looking along +z and depth running from -1 at
 * the near plane to 1 at the far one.
 */
#include "platform/render/Matrix4.h"

#include <cmath>

#include "platform/core/Mathf.h"

namespace sq {

Matrix4 Matrix4::TRS(const Vector3& t, const Quaternion& r, const Vector3& s)
{
    // The rotation's matrix straight from the unit quaternion, each column scaled.
    const float x2 = r.x + r.x, y2 = r.y + r.y, z2 = r.z + r.z;
    const float xx = r.x * x2, yy = r.y * y2, zz = r.z * z2;
    const float xy = r.x * y2, xz = r.x * z2, yz = r.y * z2;
    const float wx = r.w * x2, wy = r.w * y2, wz = r.w * z2;
    Matrix4 out;
    // A turn of 90 degrees about y has yy = wy = 1, so the third column becomes (1, 0, 0) times
    // s.z: forward now points right.
    out.m[0] = (1 - yy - zz) * s.x, out.m[1] = (xy + wz) * s.x, out.m[2] = (xz - wy) * s.x, out.m[3] = 0;
    out.m[4] = (xy - wz) * s.y, out.m[5] = (1 - xx - zz) * s.y, out.m[6] = (yz + wx) * s.y, out.m[7] = 0;
    out.m[8] = (xz + wy) * s.z, out.m[9] = (yz - wx) * s.z, out.m[10] = (1 - xx - yy) * s.z, out.m[11] = 0;
    out.m[12] = t.x, out.m[13] = t.y, out.m[14] = t.z, out.m[15] = 1;
    return out;
}

Matrix4 Matrix4::View(const Vector3& position, const Quaternion& rotation)
{
    // The inverse of a rigid pose: the transposed rotation, then the moved origin.
    const Vector3 right = rotation * Vector3::right();
    const Vector3 up = rotation * Vector3::up();
    const Vector3 forward = rotation * Vector3::forward();
    Matrix4 out;
    out.at(0, 0) = right.x, out.at(0, 1) = right.y, out.at(0, 2) = right.z;
    out.at(1, 0) = up.x, out.at(1, 1) = up.y, out.at(1, 2) = up.z;
    out.at(2, 0) = forward.x, out.at(2, 1) = forward.y, out.at(2, 2) = forward.z;
    // Unrotated at (0, 0, -10), the camera gets 10 here, so the world's origin lies at depth 10.
    // The bottom row is not written and must already be 0, 0, 0, 1 in a new Matrix4.
    out.at(0, 3) = -Vector3::Dot(right, position);
    out.at(1, 3) = -Vector3::Dot(up, position);
    out.at(2, 3) = -Vector3::Dot(forward, position);
    return out;
}

Matrix4 Matrix4::Perspective(float fovDegrees, float aspect, float nearPlane, float farPlane)
{
    // The angle is the vertical one, since aspect only divides the x scale; 90 degrees gives f =
    // 1.
    const float f = 1.0f / std::tan(fovDegrees * Mathf::Deg2Rad * 0.5f);
    Matrix4 out;
    for (float& v : out.m) v = 0;
    out.at(0, 0) = f / (aspect > 0 ? aspect : 1);
    out.at(1, 1) = f;
    // With near 1 and far 3 these are 2 and -3: z = 1 gives -1 / 1 = -1, and z = 3 gives 3 / 3 =
    // 1. The two planes must differ.
    out.at(2, 2) = (farPlane + nearPlane) / (farPlane - nearPlane);
    out.at(2, 3) = -2 * farPlane * nearPlane / (farPlane - nearPlane);
    // Puts the view depth in w, so the later divide shrinks what is far away.
    out.at(3, 2) = 1;
    return out;
}

Matrix4 Matrix4::Orthographic(float left, float right, float bottom, float top, float nearPlane, float farPlane)
{
    Matrix4 out;
    // Left 0 and right 4 give scale 0.5 and offset -1, so x = 4 lands on 1. An empty range would
    // divide by zero.
    out.at(0, 0) = 2 / (right - left);
    out.at(1, 1) = 2 / (top - bottom);
    out.at(2, 2) = 2 / (farPlane - nearPlane);
    out.at(0, 3) = -(right + left) / (right - left);
    out.at(1, 3) = -(top + bottom) / (top - bottom);
    out.at(2, 3) = -(farPlane + nearPlane) / (farPlane - nearPlane);
    return out;
}

Vector3 Matrix4::MultiplyPoint(const Vector3& p) const
{
    // The bottom row is ignored, so this suits affine matrices; projections need
    // MultiplyPointProjective.
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

Vector3 Matrix4::MultiplyVector(const Vector3& v) const
{
    // Leaves the translation out, as directions and offsets need.
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
            m[2] * v.x + m[6] * v.y + m[10] * v.z};
}

Vector3 Matrix4::MultiplyPointProjective(const Vector3& p) const
{
    const Vector3 a = MultiplyPoint(p);
    const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    // With w = 0 the point comes back undivided. Behind a perspective camera w is negative, which
    // mirrors x and y.
    return w != 0 ? a / w : a;
}

Matrix4 Matrix4::InverseAffine() const
{
    // The 3x3 part's inverse by cofactors, then the translation taken back through it.
    const float a = at(0, 0), b = at(0, 1), c = at(0, 2);
    const float d = at(1, 0), e = at(1, 1), f = at(1, 2);
    const float g = at(2, 0), h = at(2, 1), k = at(2, 2);
    // These three cofactors serve twice: for the determinant, and as the inverse's first column.
    const float c00 = e * k - f * h, c01 = f * g - d * k, c02 = d * h - e * g;
    const float det = a * c00 + b * c01 + c * c02;
    Matrix4 out;
    // A zero scale on one axis ends here; the all-zero result sends every point to the origin.
    if (det == 0 || !std::isfinite(det)) {
        for (float& v : out.m) v = 0;
        return out;
    }
    const float s = 1 / det;
    out.at(0, 0) = c00 * s, out.at(0, 1) = (c * h - b * k) * s, out.at(0, 2) = (b * f - c * e) * s;
    out.at(1, 0) = c01 * s, out.at(1, 1) = (a * k - c * g) * s, out.at(1, 2) = (c * d - a * f) * s;
    out.at(2, 0) = c02 * s, out.at(2, 1) = (b * g - a * h) * s, out.at(2, 2) = (a * e - b * d) * s;
    // From q = Rp + t follows p = R'q - R't, with R' the inverse just filled in, so the 3x3 part
    // must be complete first.
    const Vector3 t = out.MultiplyVector(translation());
    out.at(0, 3) = -t.x, out.at(1, 3) = -t.y, out.at(2, 3) = -t.z;
    return out;
}

bool Matrix4::operator==(const Matrix4& o) const
{
    // Exact comparison with no tolerance; a matrix holding a NaN is not even equal to itself.
    for (int i = 0; i < 16; ++i)
        if (m[i] != o.m[i]) return false;
    return true;
}

Matrix4 operator*(const Matrix4& a, const Matrix4& b)
{
    Matrix4 out;
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a.m[k * 4 + r] * b.m[c * 4 + k];
            out.m[c * 4 + r] = s;
        }
    }
    return out;
}

}  // namespace sq
