#pragma once

#include <vector>

#include "platform/physics/Collider.h"

namespace sq {

// Ground from a height field: `resolution` by `resolution` samples spread
// evenly over `size.x` by `size.z` from the object's origin toward +X and +Z.
// `heights` holds them row by row along +Z, each row along +X, as fractions
// of `size.y`. Each grid cell is split into two triangles along the diagonal
// from its (+X, 0) corner to its (0, +Z) corner.
class TerrainCollider : public Collider {
public:
    int32_t resolution = 2;
    Vector3 size = {10.0f, 1.0f, 10.0f};
    std::vector<float> heights;

    // Call after editing `heights` in place.
    void RefreshShape() { ++revision_; }
    // The height of the ground surface (world y) straight above or below the
    // point, following the triangles; the edge value outside the field.
    float SampleHeight(Vector3 worldPosition) const;

    // Whether the samples fit the resolution; the world logs and builds a flat
    // field from a list that does not.
    bool HasValidHeights() const;
    // Height in the object's frame before scale at grid-relative x, z.
    float LocalHeight(float x, float z) const;

    ColliderGeometry geometry() const override;
    static void Reflect(Reflector& r);

protected:
    Bounds ComputeBounds(const ShapePose& p) const override;
    Vector3 ComputeClosestPoint(const ShapePose& p, Vector3 point) const override;

private:
    float Sample(int x, int z) const;
    uint32_t revision_ = 0;
};

}  // namespace sq
