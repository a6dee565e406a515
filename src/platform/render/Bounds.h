#pragma once

#include "platform/core/Vector3.h"

namespace sq {

struct Matrix4;

// An axis-aligned box (metres). An empty box has min above max.
struct Bounds {
    Vector3 min{1, 1, 1};
    Vector3 max{-1, -1, -1};

    bool empty() const { return min.x > max.x; }
    Vector3 center() const { return (min + max) * 0.5f; }
    Vector3 extents() const { return (max - min) * 0.5f; }
    void Encapsulate(const Vector3& p)
    {
        if (empty()) {
            min = max = p;
        } else {
            min = Vector3::Min(min, p);
            max = Vector3::Max(max, p);
        }
    }
    // The box around this one after `m` moved it.
    Bounds Transformed(const Matrix4& m) const;
};

}  // namespace sq
