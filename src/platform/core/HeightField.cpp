/*
 * Stores a square grid of height fractions and answers height queries in metres. Generate samples
 * a function and passes the result to Assign, which checks the count, cleans the values and bumps
 * the revision. Queries scale by size.y on reading, so the stored samples stay unscaled. The
 * static HeightAt holds the interpolation, and the member version feeds it the field's own data.
 */
#include "platform/core/HeightField.h"

#include <cmath>
#include <string>
#include <utility>

#include "platform/core/Debug.h"
#include "platform/core/Mathf.h"

namespace sq {

void HeightField::Assign(int32_t resolution, Vector3 size, std::vector<float> heights)
{
    resolution_ = resolution;
    size_ = size;
    heights_ = std::move(heights);
    // Small or negative resolutions give 0 here, so a negative number is never converted to a huge
    // unsigned size.
    const size_t n = resolution >= 2 ? static_cast<size_t>(resolution) : 0;
    if (resolution < 2 || heights_.size() != n * n) {
        Debug::LogWarning("HeightField \"" + name + "\": " + std::to_string(heights_.size()) +
                          " heights do not fit resolution " + std::to_string(resolution) +
                          "; the field is flat");
        // The fallback keeps at least one cell: a resolution of 0 becomes 2, with four zero
        // samples.
        resolution_ = Mathf::Max(resolution, 2);
        heights_.assign(static_cast<size_t>(resolution_) * static_cast<size_t>(resolution_), 0.0f);
    }
    for (float& h : heights_) {
        // One NaN or infinity would spread into every height interpolated from it, so such samples
        // become 0.
        if (!std::isfinite(h)) h = 0.0f;
    }
    ++revision_;
}

void HeightField::Generate(int32_t resolution, Vector3 size, const std::function<float(float, float)>& heightAt)
{
    const int32_t n = Mathf::Max(resolution, 2);
    std::vector<float> h(static_cast<size_t>(n) * static_cast<size_t>(n));
    // n samples span n - 1 gaps, so the last one lies on the far edge: 5 samples over 10 m are 2.5
    // m apart, at 0 to 10.
    const float stepX = size.x / static_cast<float>(n - 1);
    const float stepZ = size.z / static_cast<float>(n - 1);
    for (int32_t z = 0; z < n; ++z) {
        for (int32_t x = 0; x < n; ++x) {
            h[static_cast<size_t>(z) * static_cast<size_t>(n) + static_cast<size_t>(x)] =
                heightAt(stepX * static_cast<float>(x), stepZ * static_cast<float>(z));
        }
    }
    Assign(n, size, std::move(h));
}

bool HeightField::valid() const
{
    return resolution_ >= 2 &&
           heights_.size() == static_cast<size_t>(resolution_) * static_cast<size_t>(resolution_);
}

float HeightField::Sample(int x, int z) const
{
    if (!valid()) return 0.0f;
    x = Mathf::Clamp(x, 0, resolution_ - 1);
    z = Mathf::Clamp(z, 0, resolution_ - 1);
    return heights_[static_cast<size_t>(z) * static_cast<size_t>(resolution_) + static_cast<size_t>(x)] * size_.y;
}

float HeightField::HeightAt(float x, float z) const
{
    return HeightAt(resolution_, size_, heights_, x, z);
}

float HeightField::HeightAt(int32_t resolution, Vector3 size, const std::vector<float>& heights, float x, float z)
{
    const bool fits = resolution >= 2 &&
                      heights.size() == static_cast<size_t>(resolution) * static_cast<size_t>(resolution);
    // A zero extent would divide by zero below, so it reads as height 0.
    if (!fits || size.x == 0 || size.z == 0) return 0.0f;
    auto sample = [&](int ix, int iz) {
        ix = Mathf::Clamp(ix, 0, resolution - 1);
        iz = Mathf::Clamp(iz, 0, resolution - 1);
        return heights[static_cast<size_t>(iz) * static_cast<size_t>(resolution) + static_cast<size_t>(ix)] *
               size.y;
    };
    const float cells = static_cast<float>(resolution - 1);
    const float gx = Mathf::Clamp(x / size.x * cells, 0.0f, cells);
    const float gz = Mathf::Clamp(z / size.z * cells, 0.0f, cells);
    // At the far edge gx equals cells, which would start a cell beyond the grid. Capping the index
    // keeps the last cell, with fx = 1: for 5 samples, gx = 4 gives ix = 3.
    const int ix = Mathf::Min(static_cast<int>(gx), resolution - 2);
    const int iz = Mathf::Min(static_cast<int>(gz), resolution - 2);
    const float fx = gx - static_cast<float>(ix), fz = gz - static_cast<float>(iz);
    const float h00 = sample(ix, iz), h10 = sample(ix + 1, iz), h01 = sample(ix, iz + 1),
                h11 = sample(ix + 1, iz + 1);
    // The same split the physics shape uses, so the answer matches what a ray finds.
    if (fx + fz <= 1.0f) return h00 + (h10 - h00) * fx + (h01 - h00) * fz;
    // The far triangle is measured back from h11. With h00 = 0, h10 = 2, h01 = 4, h11 = 10 and fx
    // = fz = 0.75, this gives 10 - 1.5 - 2 = 6.5. On the diagonal both formulas agree: at 0.5, 0.5
    // each gives 3, so the surface has no step.
    return h11 + (h01 - h11) * (1.0f - fx) + (h10 - h11) * (1.0f - fz);
}

float HeightField::minHeight() const
{
    if (!valid()) return 0.0f;
    float lo = heights_[0];
    // The samples are scanned on every call, so edits made through editHeights() show up without
    // any cache to refresh.
    for (float h : heights_)
        lo = Mathf::Min(lo, h);
    return lo * size_.y;
}

float HeightField::maxHeight() const
{
    if (!valid()) return 0.0f;
    float hi = heights_[0];
    for (float h : heights_)
        hi = Mathf::Max(hi, h);
    return hi * size_.y;
}

}  // namespace sq
