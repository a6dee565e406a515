#include "platform/core/Quaternion.h"

#include <cmath>

namespace sq {

namespace {

// Angles out of eulerAngles go into [0, 360). A tiny negative angle plus 360
// rounds to exactly 360 in float, so fold that back to 0.
float WrapDegrees(double degrees)
{
    double wrapped = std::fmod(degrees, 360.0);
    if (wrapped < 0.0) wrapped += 360.0;
    float out = static_cast<float>(wrapped);
    return out >= 360.0f ? 0.0f : out;
}

// Rotation whose columns are the images of +X, +Y and +Z (an orthonormal,
// left-handed basis). Shepperd's method: divide by the largest diagonal term
// so no branch takes the square root of a near-zero number.
Quaternion FromBasis(Vector3 r, Vector3 u, Vector3 f)
{
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quaternion q;
    if (trace > 0.0f) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return Quaternion::Normalize(q);
}

}  // namespace

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis)
{
    Vector3 n = axis.normalized();
    if (n == Vector3::zero()) return identity();
    float half = degrees * Mathf::Deg2Rad * 0.5f;
    float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::Euler(float x, float y, float z)
{
    // Written as the product so the order reads as it applies, right to left.
    Quaternion yaw = AngleAxis(y, Vector3::up());
    Quaternion pitch = AngleAxis(x, Vector3::right());
    Quaternion roll = AngleAxis(z, Vector3::forward());
    return yaw * pitch * roll;
}

Vector3 Quaternion::eulerAngles() const
{
    // Double precision: near straight up or down the angles hang on small
    // differences of matrix terms.
    double len = std::sqrt(double(x) * x + double(y) * y + double(z) * z + double(w) * w);
    if (len < 1e-12) return Vector3::zero();
    double qx = x / len, qy = y / len, qz = z / len, qw = w / len;

    // The terms of R = Ry(yaw) * Rx(pitch) * Rz(roll) that the angles come from:
    // R12 = -sin(pitch); R02, R22 = sin(yaw), cos(yaw) * cos(pitch);
    // R10, R11 = sin(roll), cos(roll) * cos(pitch).
    double r00 = 1.0 - 2.0 * (qy * qy + qz * qz);
    double r02 = 2.0 * (qx * qz + qw * qy);
    double r10 = 2.0 * (qx * qy + qw * qz);
    double r11 = 1.0 - 2.0 * (qx * qx + qz * qz);
    double r12 = 2.0 * (qy * qz - qw * qx);
    double r20 = 2.0 * (qx * qz - qw * qy);
    double r22 = 1.0 - 2.0 * (qx * qx + qy * qy);

    constexpr double toDeg = 180.0 / 3.14159265358979323846;
    double cosPitch = std::sqrt(r10 * r10 + r11 * r11);
    double pitch = std::atan2(-r12, cosPitch);
    double yaw, roll;
    // Within about 0.0001 degrees of straight up or down, the float noise of
    // the stored quaternion outweighs the terms that tell yaw from roll.
    if (cosPitch > 1e-6) {
        yaw = std::atan2(r02, r22);
        roll = std::atan2(r10, r11);
    } else {
        // Gimbal lock: only yaw minus (or plus) roll is defined. Roll 0 puts it all
        // in yaw, which is then read from the first column: R00 = cos, R20 = -sin.
        yaw = std::atan2(-r20, r00);
        roll = 0.0;
    }
    return {WrapDegrees(pitch * toDeg), WrapDegrees(yaw * toDeg), WrapDegrees(roll * toDeg)};
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up)
{
    Vector3 f = forward.normalized();
    if (f == Vector3::zero()) return identity();
    Vector3 r = Vector3::Cross(up.normalized(), f);
    float rLen = r.magnitude();
    // Up parallel to forward (or missing) leaves roll undefined; the shortest turn
    // from +Z is the least surprising choice.
    if (rLen < 1e-6f) return FromToRotation(Vector3::forward(), f);
    r /= rLen;
    Vector3 u = Vector3::Cross(f, r);
    return FromBasis(r, u, f);
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to)
{
    Vector3 a = from.normalized();
    Vector3 b = to.normalized();
    if (a == Vector3::zero() || b == Vector3::zero()) return identity();
    float d = Vector3::Dot(a, b);
    Vector3 c = Vector3::Cross(a, b);
    float sinAngle = c.magnitude();
    if (sinAngle < 1e-7f) {
        if (d > 0.0f) return identity();
        // Opposite: any axis across from works. Prefer the one nearest up, so a
        // horizontal direction flips by turning about the vertical.
        Vector3 axis = Vector3::ProjectOnPlane(Vector3::up(), a);
        if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::ProjectOnPlane(Vector3::right(), a);
        axis.Normalize();
        return {axis.x, axis.y, axis.z, 0.0f};
    }
    // The angle from atan2 of sine and cosine holds its precision near 180
    // degrees, where the cheaper half-way quaternion (w = 1 + cos) loses it.
    float half = 0.5f * std::atan2(sinAngle, d);
    Vector3 axis = c * (std::sin(half) / sinAngle);
    return {axis.x, axis.y, axis.z, std::cos(half)};
}

float Quaternion::Angle(Quaternion a, Quaternion b)
{
    // 2 * atan2(|v|, |w|) of the relative turn stays accurate for tiny angles,
    // where 2 * acos(dot) loses everything to rounding.
    Quaternion rel = Inverse(a) * b;
    float v = std::sqrt(rel.x * rel.x + rel.y * rel.y + rel.z * rel.z);
    return 2.0f * std::atan2(v, Mathf::Abs(rel.w)) * Mathf::Rad2Deg;
}

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t)
{
    float d = Dot(a, b);
    if (d < 0.0f) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    float wa, wb;
    if (d > 0.9995f) {
        // Nearly the same: sin(theta) is too small to divide by, and a straight
        // blend is indistinguishable.
        wa = 1.0f - t;
        wb = t;
    } else {
        float theta = std::acos(d);
        float sinTheta = std::sin(theta);
        wa = std::sin((1.0f - t) * theta) / sinTheta;
        wb = std::sin(t * theta) / sinTheta;
    }
    return Normalize({a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb});
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t)
{
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegrees)
{
    float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    return SlerpUnclamped(from, to, Mathf::Min(1.0f, maxDegrees / angle));
}

}  // namespace sq
