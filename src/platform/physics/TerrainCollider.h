#pragma once

#include <vector>

#include "platform/core/HeightField.h"
#include "platform/core/Ref.h"
#include "platform/physics/Collider.h"

namespace sq {

// Ground from a height field: `resolution` by `resolution` samples spread
// evenly over `size.x` by `size.z` from the object's origin toward +X and +Z.
// `heights` holds them row by row along +Z, each row along +X, as fractions
// of `size.y`. Each grid cell is split into two triangles along the diagonal
// from its (+X, 0) corner to its (0, +Z) corner. A named `heightField`, when
// set, takes the place of the three fields: the navigation source and the
// terrain mesh read that same asset.
class TerrainCollider : public Collider {
public:
    int32_t resolution = 2;                  // samples per side, without a height field
    Vector3 size = {10.0f, 1.0f, 10.0f};     // extent (m), without a height field
    std::vector<float> heights;              // samples, without a height field
    Ref<HeightField> heightField;            // the shared asset; wins over the fields above

    // What the shape is built from: the asset's values when one is set.
    int32_t fieldResolution() const { return heightField ? heightField->resolution() : resolution; }
    Vector3 fieldSize() const { return heightField ? heightField->size() : size; }
    const std::vector<float>& fieldHeights() const { return heightField ? heightField->heights() : heights; }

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
    uint32_t revision_ = 0;
};

}  // namespace sq
