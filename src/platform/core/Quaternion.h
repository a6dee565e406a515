#pragma once

#include <cmath>

#include "platform/core/Vector3.h"

namespace sq {

// A rotation as a unit quaternion. Angles at this interface are degrees.
// Sense of rotation (left-handed frame, left-hand rule): a positive angle
// turns clockwise as seen from the tip of its axis, so positive yaw turns +Z
// toward +X, positive pitch turns +Z toward -Y, positive roll turns +X toward +Y. Euler angles are applied
// roll (Z) first, then pitch (X), then yaw (Y).
struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    static constexpr Quaternion identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }

    static constexpr float Dot(Quaternion a, Quaternion b)
    {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    // The reverse rotation; identity for a zero quaternion, which has none.
    static constexpr Quaternion Inverse(Quaternion q)
    {
        float n = Dot(q, q);
        if (n < 1e-20f) return identity();
        float s = 1.0f / n;
        return {-q.x * s, -q.y * s, -q.z * s, q.w * s};
    }
    // Unit length; identity when too short to carry a rotation.
    static Quaternion Normalize(Quaternion q)
    {
        float m = std::sqrt(Dot(q, q));
        if (m < 1e-6f) return identity();
        return {q.x / m, q.y / m, q.z / m, q.w / m};
    }
    Quaternion normalized() const { return Normalize(*this); }

    // Degrees about x (pitch), y (yaw) and z (roll); roll is applied first, yaw last.
    static Quaternion Euler(float x, float y, float z);
    static Quaternion Euler(Vector3 euler) { return Euler(euler.x, euler.y, euler.z); }
    // The Euler angles that rebuild this rotation, each in [0, 360). Pitch
    // comes out in [0, 90] or [270, 360). Looking straight up or down, yaw and
    // roll turn about the same axis; the whole turn is then given as yaw.
    Vector3 eulerAngles() const;

    // degrees about axis (any length); identity for a zero axis.
    static Quaternion AngleAxis(float degrees, Vector3 axis);
    // Turns +Z to forward and +Y as close to up as possible. Identity for a
    // zero forward; if forward is parallel to up, the shortest turn from +Z.
    static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::up());
    // The shortest rotation taking the direction of from to that of to.
    static Quaternion FromToRotation(Vector3 from, Vector3 to);

    // Angle in degrees, [0, 180], between two orientations.
    static float Angle(Quaternion a, Quaternion b);
    // Constant angular speed; t clamped to [0, 1]; takes the shorter way.
    static Quaternion Slerp(Quaternion a, Quaternion b, float t);
    static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);
    // Cheaper than Slerp, slightly uneven in speed; t clamped; shorter way; unit result.
    static Quaternion Lerp(Quaternion a, Quaternion b, float t)
    {
        t = Mathf::Clamp01(t);
        float s = Dot(a, b) < 0.0f ? -t : t;
        float r = 1.0f - t;
        return Normalize({a.x * r + b.x * s, a.y * r + b.y * s, a.z * r + b.z * s, a.w * r + b.w * s});
    }
    // Turns from toward to by at most maxDegrees, never past it.
    static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegrees);
};

// a * b applies b first, then a.
constexpr Quaternion operator*(Quaternion a, Quaternion b)
{
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Rotates v by q (q taken as unit length).
constexpr Vector3 operator*(Quaternion q, Vector3 v)
{
    // v + 2w(u x v) + 2u x (u x v), with u the vector part: two crosses, no matrix.
    Vector3 u = {q.x, q.y, q.z};
    Vector3 t = Vector3::Cross(u, v) * 2.0f;
    return v + t * q.w + Vector3::Cross(u, t);
}

// Same rotation, within float noise. q and -q are the same rotation.
constexpr bool operator==(Quaternion a, Quaternion b)
{
    return Mathf::Abs(Quaternion::Dot(a, b)) > 1.0f - 1e-6f;
}
constexpr bool operator!=(Quaternion a, Quaternion b)
{
    return !(a == b);
}

}  // namespace sq
