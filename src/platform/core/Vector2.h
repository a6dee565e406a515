/*
 * Plain 2D float arithmetic, passed by value and mostly constexpr; only the functions that need a
 * square root are not. Lengths are compared squared where possible, so the root is taken only when
 * its result is used. Division does not check for zero: the caller must rule it out or expect
 * infinities or NaN.
 */
#pragma once

#include <cmath>

#include "platform/core/Mathf.h"

namespace sq {

// A 2D point or direction: screen positions, joystick axes, UI sizes.
struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    static constexpr Vector2 zero() { return {0.0f, 0.0f}; }
    static constexpr Vector2 one() { return {1.0f, 1.0f}; }

    constexpr float sqrMagnitude() const { return x * x + y * y; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    // Unit length, or zero when too short to have a trustworthy direction.
    Vector2 normalized() const
    {
        float m = magnitude();
        // A NaN length fails this comparison too, so it also ends in zero.
        if (m > 1e-5f) return {x / m, y / m};
        return zero();
    }

    constexpr Vector2& operator+=(Vector2 o)
    {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vector2& operator-=(Vector2 o)
    {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr Vector2& operator*=(float s)
    {
        x *= s;
        y *= s;
        return *this;
    }
    constexpr Vector2& operator/=(float s)
    {
        x /= s;
        y /= s;
        return *this;
    }

    static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static float Distance(Vector2 a, Vector2 b)
    {
        float dx = a.x - b.x;
        float dy = a.y - b.y;
        return std::sqrt(dx * dx + dy * dy);
    }
    static constexpr Vector2 Lerp(Vector2 a, Vector2 b, float t)
    {
        // Keeps the result between a and b: from 2 to 6, t = 0.25 gives 3 and t = 1.5 gives 6.
        t = Mathf::Clamp01(t);
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
    static Vector2 ClampMagnitude(Vector2 v, float maxLength)
    {
        float sqr = v.sqrMagnitude();
        // (3, 4) limited to 2 has 25 > 4, so s = 2 / 5 and the result is (1.2, 1.6). A zero vector
        // never passes a limit's square, so the division cannot meet a zero length.
        if (sqr > maxLength * maxLength) {
            float s = maxLength / std::sqrt(sqr);
            return {v.x * s, v.y * s};
        }
        return v;
    }
};

constexpr Vector2 operator+(Vector2 a, Vector2 b)
{
    return {a.x + b.x, a.y + b.y};
}
constexpr Vector2 operator-(Vector2 a, Vector2 b)
{
    return {a.x - b.x, a.y - b.y};
}
constexpr Vector2 operator-(Vector2 v)
{
    return {-v.x, -v.y};
}
constexpr Vector2 operator*(Vector2 v, float s)
{
    return {v.x * s, v.y * s};
}
constexpr Vector2 operator*(float s, Vector2 v)
{
    return {v.x * s, v.y * s};
}
constexpr Vector2 operator/(Vector2 v, float s)
{
    return {v.x / s, v.y / s};
}
// Exact: 2D values are mostly screen and input coordinates, compared as given.
constexpr bool operator==(Vector2 a, Vector2 b)
{
    return a.x == b.x && a.y == b.y;
}
constexpr bool operator!=(Vector2 a, Vector2 b)
{
    return !(a == b);
}

}  // namespace sq
