#pragma once

#include "platform/core/Vector3.h"

namespace sq {

struct Matrix4;

// An axis-aligned box (metres) for culling and draw bounds. An empty box has
// min above max. Not physics' Bounds (centre and size, reflected): one name
// per type across the engine, or the linker keeps one inline body for both.
struct BoundingBox {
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
    BoundingBox Transformed(const Matrix4& m) const;
};

}  // namespace sq
