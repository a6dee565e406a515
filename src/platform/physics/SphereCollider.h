#pragma once

#include "platform/physics/Collider.h"

namespace sq {

// A sphere around `center`; its radius grows with the largest axis of the
// object's world scale.
class SphereCollider : public Collider {
public:
    Vector3 center = Vector3::zero();
    float radius = 0.5f;

    ColliderGeometry geometry() const override;
    static void Reflect(Reflector& r);

protected:
    Bounds ComputeBounds(const ShapePose& p) const override;
    Vector3 ComputeClosestPoint(const ShapePose& p, Vector3 point) const override;

private:
    float WorldRadius(const ShapePose& p) const;
};

}  // namespace sq
