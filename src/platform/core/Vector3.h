#pragma once

#include <cassert>
#include <cmath>

#include "platform/core/Mathf.h"

namespace sq {

// A 3D point or direction in the world's frame: left-handed, +X right,
// +Y up, +Z forward, one unit a metre.
struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    static constexpr Vector3 zero() { return {0.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 one() { return {1.0f, 1.0f, 1.0f}; }
    static constexpr Vector3 up() { return {0.0f, 1.0f, 0.0f}; }
    static constexpr Vector3 down() { return {0.0f, -1.0f, 0.0f}; }
    static constexpr Vector3 forward() { return {0.0f, 0.0f, 1.0f}; }
    static constexpr Vector3 back() { return {0.0f, 0.0f, -1.0f}; }
    static constexpr Vector3 right() { return {1.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 left() { return {-1.0f, 0.0f, 0.0f}; }

    // 0 = x, 1 = y, 2 = z.
    constexpr float& operator[](int i)
    {
        assert(i >= 0 && i < 3);
        return i == 0 ? x : (i == 1 ? y : z);
    }
    constexpr float operator[](int i) const
    {
        assert(i >= 0 && i < 3);
        return i == 0 ? x : (i == 1 ? y : z);
    }

    constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    // Unit length, or zero when too short to have a trustworthy direction.
    Vector3 normalized() const
    {
        float m = magnitude();
        if (m > 1e-5f) return {x / m, y / m, z / m};
        return zero();
    }
    void Normalize() { *this = normalized(); }

    constexpr Vector3& operator+=(Vector3 o)
    {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    constexpr Vector3& operator-=(Vector3 o)
    {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    constexpr Vector3& operator*=(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    constexpr Vector3& operator/=(float s)
    {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }

    static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // The textbook formula; in our left-handed frame Cross(right, up) = forward.
    static constexpr Vector3 Cross(Vector3 a, Vector3 b)
    {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static constexpr Vector3 Min(Vector3 a, Vector3 b)
    {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z)};
    }
    static constexpr Vector3 Max(Vector3 a, Vector3 b)
    {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z)};
    }

    static float Distance(Vector3 a, Vector3 b)
    {
        float dx = a.x - b.x;
        float dy = a.y - b.y;
        float dz = a.z - b.z;
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    static constexpr Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t)
    {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
    static constexpr Vector3 Lerp(Vector3 a, Vector3 b, float t)
    {
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    // Steps by at most maxDistanceDelta and never overshoots.
    static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta)
    {
        float dx = target.x - current.x;
        float dy = target.y - current.y;
        float dz = target.z - current.z;
        float sqr = dx * dx + dy * dy + dz * dz;
        if (sqr == 0.0f || (maxDistanceDelta >= 0.0f && sqr <= maxDistanceDelta * maxDistanceDelta)) {
            return target;
        }
        float s = maxDistanceDelta / std::sqrt(sqr);
        return {current.x + dx * s, current.y + dy * s, current.z + dz * s};
    }
    static Vector3 ClampMagnitude(Vector3 v, float maxLength)
    {
        float sqr = v.sqrMagnitude();
        if (sqr > maxLength * maxLength) {
            float s = maxLength / std::sqrt(sqr);
            return {v.x * s, v.y * s, v.z * s};
        }
        return v;
    }
    // v's component along onNormal (any length); zero for a degenerate normal.
    static constexpr Vector3 Project(Vector3 v, Vector3 onNormal)
    {
        float sqr = Dot(onNormal, onNormal);
        if (sqr < 1e-20f) return zero();
        float s = Dot(v, onNormal) / sqr;
        return {onNormal.x * s, onNormal.y * s, onNormal.z * s};
    }
    static constexpr Vector3 ProjectOnPlane(Vector3 v, Vector3 planeNormal)
    {
        Vector3 p = Project(v, planeNormal);
        return {v.x - p.x, v.y - p.y, v.z - p.z};
    }
    // Unsigned angle in degrees, [0, 180]; 0 if either vector is zero.
    // atan2 of sine and cosine stays accurate near 0 and 180 where acos does not.
    static float Angle(Vector3 from, Vector3 to)
    {
        Vector3 c = Cross(from, to);
        return std::atan2(std::sqrt(Dot(c, c)), Dot(from, to)) * Mathf::Rad2Deg;
    }
    // Angle in degrees, signed like a rotation about axis: about up, forward
    // to right is positive, the same sense as a positive yaw.
    static float SignedAngle(Vector3 from, Vector3 to, Vector3 axis)
    {
        return Angle(from, to) * Mathf::Sign(Dot(axis, Cross(from, to)));
    }

    // Mathf::SmoothDamp for positions. The speed limit caps the length of the
    // step, not each axis, so a diagonal chase is no faster than a straight one.
    static Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& currentVelocity, float smoothTime,
                              float maxSpeed, float deltaTime)
    {
        smoothTime = Mathf::Max(0.0001f, smoothTime);
        float omega = 2.0f / smoothTime;
        float t = omega * deltaTime;
        float exp = 1.0f / (1.0f + t + 0.48f * t * t + 0.235f * t * t * t);

        Vector3 change = {current.x - target.x, current.y - target.y, current.z - target.z};
        Vector3 originalTo = target;
        float maxChange = maxSpeed * smoothTime;
        float sqr = change.sqrMagnitude();
        if (sqr > maxChange * maxChange) change *= maxChange / std::sqrt(sqr);
        target = {current.x - change.x, current.y - change.y, current.z - change.z};

        Vector3 temp = {(currentVelocity.x + omega * change.x) * deltaTime,
                        (currentVelocity.y + omega * change.y) * deltaTime,
                        (currentVelocity.z + omega * change.z) * deltaTime};
        currentVelocity = {(currentVelocity.x - omega * temp.x) * exp,
                           (currentVelocity.y - omega * temp.y) * exp,
                           (currentVelocity.z - omega * temp.z) * exp};
        Vector3 output = {target.x + (change.x + temp.x) * exp, target.y + (change.y + temp.y) * exp,
                          target.z + (change.z + temp.z) * exp};

        // Past the target along the approach direction: stop on it, at rest.
        Vector3 approach = {originalTo.x - current.x, originalTo.y - current.y, originalTo.z - current.z};
        Vector3 beyond = {output.x - originalTo.x, output.y - originalTo.y, output.z - originalTo.z};
        if (Dot(approach, beyond) > 0.0f) {
            output = originalTo;
            currentVelocity = zero();
        }
        return output;
    }
    static Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& currentVelocity, float smoothTime,
                              float deltaTime)
    {
        return SmoothDamp(current, target, currentVelocity, smoothTime, Mathf::Infinity, deltaTime);
    }
};

constexpr Vector3 operator+(Vector3 a, Vector3 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
constexpr Vector3 operator-(Vector3 a, Vector3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
constexpr Vector3 operator-(Vector3 v)
{
    return {-v.x, -v.y, -v.z};
}
constexpr Vector3 operator*(Vector3 v, float s)
{
    return {v.x * s, v.y * s, v.z * s};
}
constexpr Vector3 operator*(float s, Vector3 v)
{
    return {v.x * s, v.y * s, v.z * s};
}
constexpr Vector3 operator/(Vector3 v, float s)
{
    return {v.x / s, v.y / s, v.z / s};
}
// Approximate: positions that went through a transform should still compare equal.
constexpr bool operator==(Vector3 a, Vector3 b)
{
    float dx = a.x - b.x;
    float dy = a.y - b.y;
    float dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz < 1e-10f;
}
constexpr bool operator!=(Vector3 a, Vector3 b)
{
    return !(a == b);
}

}  // namespace sq
