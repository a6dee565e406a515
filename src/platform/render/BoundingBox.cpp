#include "platform/render/BoundingBox.h"

#include <cmath>

#include "platform/render/Matrix4.h"

namespace sq {

BoundingBox BoundingBox::Transformed(const Matrix4& m) const
{
    if (empty()) return *this;
    // The moved centre, and the extents through the absolute rotation-scale part.
    const Vector3 c = m.MultiplyPoint(center());
    const Vector3 e = extents();
    Vector3 r;
    for (int row = 0; row < 3; ++row) {
        r[row] = std::fabs(m.at(row, 0)) * e.x + std::fabs(m.at(row, 1)) * e.y + std::fabs(m.at(row, 2)) * e.z;
    }
    BoundingBox out;
    out.min = c - r;
    out.max = c + r;
    return out;
}

}  // namespace sq
