#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/Vector3.h"

namespace sq {

// A terrain's heights, shared by everything that needs the ground's shape:
// the terrain collider, the navigation source and the terrain mesh builder
// read the same asset, so they can never disagree. Scene files name it like
// any asset ("ForestTerrain"); code or a content generator fills it.
//
// `resolution` by `resolution` samples spread evenly over `size.x` by
// `size.z` from the owner's origin toward +X and +Z, row by row along +Z,
// each row along +X, as fractions of `size.y`. Each cell is two triangles
// split along the diagonal from its (+X, 0) corner to its (0, +Z) corner.
class HeightField : public Asset {
public:
    // Replaces the samples; a list that does not fit `resolution` is logged
    // and the field becomes flat at 0 (the shape stays usable).
    void Assign(int32_t resolution, Vector3 size, std::vector<float> heights);
    // Fills `resolution` by `resolution` samples from `heightAt(x, z)`, where
    // x and z are local metres and the result a fraction of `size.y`.
    void Generate(int32_t resolution, Vector3 size, const std::function<float(float x, float z)>& heightAt);
    // Call after editing `heights()` in place through `editHeights()`.
    void MarkChanged() { ++revision_; }

    int32_t resolution() const { return resolution_; }  // samples per side (at least 2 once filled)
    Vector3 size() const { return size_; }              // extent (m); y is the height of a sample of 1
    const std::vector<float>& heights() const { return heights_; }
    std::vector<float>& editHeights() { return heights_; }
    // Bumped on every change, so readers rebuild only what changed.
    uint32_t revision() const { return revision_; }
    // Whether the samples fit the resolution.
    bool valid() const;

    // The sample at grid cell (x, z) in metres above the origin; clamped to the grid.
    float Sample(int x, int z) const;
    // Height (m) at local x, z (m), following the two triangles of the cell;
    // the edge value outside the field, 0 when the field is not valid.
    float HeightAt(float x, float z) const;
    // The same, for samples held elsewhere (a collider's own list): the one
    // place the cell split is written down.
    static float HeightAt(int32_t resolution, Vector3 size, const std::vector<float>& heights, float x, float z);
    // Lowest and highest sample (m).
    float minHeight() const;
    float maxHeight() const;

private:
    int32_t resolution_ = 0;
    Vector3 size_ = {10.0f, 1.0f, 10.0f};
    std::vector<float> heights_;
    uint32_t revision_ = 0;
};

}  // namespace sq
