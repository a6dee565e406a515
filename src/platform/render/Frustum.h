#pragma once

#include "platform/core/Vector3.h"
#include "platform/render/BoundingBox.h"

namespace sq {

struct Matrix4;

// The six planes of a view, pointing inwards, for box tests.
struct Frustum {
    struct Plane {
        Vector3 n;
        float d = 0;
    };
    Plane planes[6];

    static Frustum FromViewProjection(const Matrix4& viewProjection);
    // False only when the box lies wholly outside one plane.
    bool Overlaps(const BoundingBox& box) const;
};

}  // namespace sq
