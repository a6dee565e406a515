#pragma once

#include "platform/core/Vector3.h"

namespace sq {

class Reflector;

// An axis-aligned box in world space, given by its centre and its full size.
struct Bounds {
    Vector3 center;
    Vector3 size;

    Bounds() = default;
    Bounds(Vector3 c, Vector3 s) : center(c), size(s) {}

    Vector3 extents() const { return size * 0.5f; }
    Vector3 min() const { return center - extents(); }
    Vector3 max() const { return center + extents(); }
    void SetMinMax(Vector3 lo, Vector3 hi)
    {
        center = (lo + hi) * 0.5f;
        size = hi - lo;
    }
    void Encapsulate(Vector3 point) { SetMinMax(Vector3::Min(min(), point), Vector3::Max(max(), point)); }
    // Faces count as inside.
    bool Contains(Vector3 point) const;
    bool Intersects(const Bounds& other) const;

    static void Reflect(Reflector& r);
};

}  // namespace sq
