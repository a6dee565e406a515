#pragma once

#include "platform/core/Vector2.h"

namespace sq {

// An axis-aligned rectangle: screen pixels (origin bottom left) or canvas
// units, depending on who hands it out.
struct Rect {
    float x = 0;  // left
    float y = 0;  // bottom
    float width = 0;
    float height = 0;

    static Rect MinMax(Vector2 min, Vector2 max) { return {min.x, min.y, max.x - min.x, max.y - min.y}; }

    Vector2 min() const { return {x, y}; }
    Vector2 max() const { return {x + width, y + height}; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    Vector2 size() const { return {width, height}; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }

    // Edges count as inside, so a control sharing an edge with another is
    // hit by a pointer exactly on it (the later one wins by draw order).
    bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
};

constexpr bool operator==(const Rect& a, const Rect& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

}  // namespace sq
