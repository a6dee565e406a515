#pragma once

#include "platform/physics/Collider.h"

namespace sq {

// A box, `size` edge lengths around `center`, both in the object's frame
// and scaled by the object's world scale.
class BoxCollider : public Collider {
public:
    Vector3 center = Vector3::zero();
    Vector3 size = Vector3::one();

    ColliderGeometry geometry() const override;
    static void Reflect(Reflector& r);

protected:
    Bounds ComputeBounds(const ShapePose& p) const override;
    Vector3 ComputeClosestPoint(const ShapePose& p, Vector3 point) const override;

private:
    Vector3 HalfExtents(const ShapePose& p) const;
};

}  // namespace sq
