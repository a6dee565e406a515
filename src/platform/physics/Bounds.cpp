/*
 * Tests points and boxes against an axis-aligned box by comparing corners, and names its fields
 * for reflection.
 */
#include "platform/physics/Bounds.h"

#include "platform/reflect/TypeInfo.h"

namespace sq {

bool Bounds::Contains(Vector3 p) const
{
    const Vector3 lo = min(), hi = max();
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

bool Bounds::Intersects(const Bounds& o) const
{
    const Vector3 a0 = min(), a1 = max(), b0 = o.min(), b1 = o.max();
    // The boxes meet only if their ranges overlap on all three axes; touching faces count.
    return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z && a1.z >= b0.z;
}

void Bounds::Reflect(Reflector& r)
{
    r.Field("center", &Bounds::center);
    r.Field("size", &Bounds::size);
}

}  // namespace sq
