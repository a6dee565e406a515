#pragma once

#include "platform/core/Mathf.h"

namespace sq {

// A linear RGBA colour, each channel nominally 0..1 (values above 1 are
// allowed for glow). Alpha defaults to opaque.
struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;

    static constexpr Color white() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
    static constexpr Color black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
    static constexpr Color red() { return {1.0f, 0.0f, 0.0f, 1.0f}; }
    static constexpr Color green() { return {0.0f, 1.0f, 0.0f, 1.0f}; }
    static constexpr Color blue() { return {0.0f, 0.0f, 1.0f, 1.0f}; }
    // A touch warmer than pure (1, 1, 0), which looks greenish on screen.
    static constexpr Color yellow() { return {1.0f, 0.92f, 0.016f, 1.0f}; }
    static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1.0f}; }
    static constexpr Color clear() { return {0.0f, 0.0f, 0.0f, 0.0f}; }

    static constexpr Color Lerp(Color from, Color to, float t)
    {
        t = Mathf::Clamp01(t);
        return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
                from.a + (to.a - from.a) * t};
    }
};

constexpr Color operator+(Color x, Color y)
{
    return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a};
}
constexpr Color operator-(Color x, Color y)
{
    return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a};
}
// Tint: channel by channel.
constexpr Color operator*(Color x, Color y)
{
    return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a};
}
constexpr Color operator*(Color c, float s)
{
    return {c.r * s, c.g * s, c.b * s, c.a * s};
}
constexpr Color operator*(float s, Color c)
{
    return c * s;
}
// Approximate, so a colour that went through a fade still matches its target.
constexpr bool operator==(Color x, Color y)
{
    float dr = x.r - y.r;
    float dg = x.g - y.g;
    float db = x.b - y.b;
    float da = x.a - y.a;
    return dr * dr + dg * dg + db * db + da * da < 1e-10f;
}
constexpr bool operator!=(Color x, Color y)
{
    return !(x == y);
}

}  // namespace sq
