#pragma once

#include "platform/physics/Collider.h"

namespace sq {

// A capsule around `center` along one of the object's axes; `height` runs
// from cap to cap. Scale along the axis stretches the height, the larger of
// the other two axes the radius.
class CapsuleCollider : public Collider {
public:
    Vector3 center = Vector3::zero();
    float radius = 0.5f;
    float height = 2.0f;
    int32_t direction = 1;  // 0 x, 1 y, 2 z

    ColliderGeometry geometry() const override;
    static void Reflect(Reflector& r);

    // The world-space ends of the capsule's inner segment and its world radius.
    void WorldSegment(const ShapePose& p, Vector3& a, Vector3& b, float& worldRadius) const;

protected:
    Bounds ComputeBounds(const ShapePose& p) const override;
    Vector3 ComputeClosestPoint(const ShapePose& p, Vector3 point) const override;
};

}  // namespace sq
