/*
 * Computes a level's ground height from a formula and samples it into a grid. HeightAt blends the
 * floor into the rim by distance from the centre, then cuts in the stream and after it the hollow,
 * each replacing the height beneath it, so the hollow wins where they overlap. Fill calls HeightAt
 * per grid point and converts metres to fractions of size.y.
 */
#include "content/world/TerrainShape.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "content/world/WorldRandom.h"

namespace sq {

namespace {

// Eases from 0 to 1 with no slope at either end, so blended areas meet without a crease; input
// outside 0 to 1 is clamped.
float Smooth(float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// Value noise in [0, 1] with smooth steps between lattice points.
float Noise(float x, float z, uint32_t seed)
{
    // Rounds down rather than towards zero, so negative coordinates work too: -0.25 lies in cell
    // -1 at 0.75.
    const float fx = std::floor(x), fz = std::floor(z);
    const int32_t ix = static_cast<int32_t>(fx), iz = static_cast<int32_t>(fz);
    const float tx = Smooth(x - fx), tz = Smooth(z - fz);
    const float a = WorldRandom::Lattice(ix, iz, seed), b = WorldRandom::Lattice(ix + 1, iz, seed);
    const float c = WorldRandom::Lattice(ix, iz + 1, seed), d = WorldRandom::Lattice(ix + 1, iz + 1, seed);
    return (a + (b - a) * tx) * (1 - tz) + (c + (d - c) * tx) * tz;
}

// Three octaves, still in [0, 1].
float Hills(float x, float z, uint32_t seed)
{
    // The weights 4, 2 and 1 add up to 7, which keeps the sum in range. Each octave has its own
    // seed so that they don't repeat one another's corner values.
    return (Noise(x, z, seed) * 4 + Noise(x * 2, z * 2, seed + 1) * 2 + Noise(x * 4, z * 4, seed + 2)) / 7;
}

}  // namespace

float TerrainShape::HeightAt(float x, float z) const
{
    const uint32_t s = static_cast<uint32_t>(seed);
    const float scale = std::max(hillScale, 1.0f);
    const float r = std::sqrt(x * x + z * z);
    // 0 on the floor, 1 on the full hills: with radius 28 and width 16, a point 36 m out gives
    // 0.5.
    const float rim = Smooth((r - arenaRadius) / std::max(rimWidth, 0.01f));
    const float hills = Hills(x / scale, z / scale, s);
    float h = rim * (rimHeight + hillHeight * hills) + (1 - rim) * floorRoll * (hills - 0.5f);

    if (streamDepth > 0) {
        // Meanders across the whole ground, outside the floor.
        const float line = streamOffset + 5 * std::sin(x / 13 + static_cast<float>(seed % 7));
        // streamWidth reaches to each side of the line: at width 4, a point 2 m off it gets half
        // the bed.
        const float across = std::abs(z - line) / std::max(streamWidth, 0.01f);
        const float bed = 1 - Smooth(across);
        h = h * (1 - bed) - streamDepth * bed;
    }
    if (hollowRadius > 0) {
        const float dx = x - hollowCenter.x, dz = z - hollowCenter.z;
        // Full depth inside the radius, fading out over the next 6 m.
        const float inside = 1 - Smooth((std::sqrt(dx * dx + dz * dz) - hollowRadius) / 6);
        h = h * (1 - inside) - hollowDepth * inside;
    }
    // Keeps Fill's fractions within 0 to 1; a depth of 4 and size.y of 16 allow -4 to 12.
    return std::clamp(h, -floorDepth, size.y - floorDepth);
}

void TerrainShape::Fill(std::vector<float>& out) const
{
    // Two samples at least, or the division by n - 1 below would be by zero.
    const int32_t n = std::max(resolution, 2);
    out.resize(static_cast<size_t>(n) * static_cast<size_t>(n));
    const float height = std::max(size.y, 0.01f);
    for (int32_t iz = 0; iz < n; ++iz) {
        // The first and last samples lie exactly on the edges: 89 samples over 110 m are 1.25 m
        // apart.
        const float z = size.z * static_cast<float>(iz) / static_cast<float>(n - 1) - size.z / 2;
        for (int32_t ix = 0; ix < n; ++ix) {
            const float x = size.x * static_cast<float>(ix) / static_cast<float>(n - 1) - size.x / 2;
            out[static_cast<size_t>(iz) * static_cast<size_t>(n) + static_cast<size_t>(ix)] =
                (HeightAt(x, z) + floorDepth) / height;
        }
    }
}

void TerrainShape::Reflect(Reflector& r)
{
    r.Field("seed", &TerrainShape::seed);
    r.Field("size", &TerrainShape::size);
    r.Field("resolution", &TerrainShape::resolution);
    r.Field("floorDepth", &TerrainShape::floorDepth);
    r.Field("arenaRadius", &TerrainShape::arenaRadius);
    r.Field("rimWidth", &TerrainShape::rimWidth);
    r.Field("rimHeight", &TerrainShape::rimHeight);
    r.Field("hillHeight", &TerrainShape::hillHeight);
    r.Field("hillScale", &TerrainShape::hillScale);
    r.Field("floorRoll", &TerrainShape::floorRoll);
    r.Field("streamDepth", &TerrainShape::streamDepth);
    r.Field("streamWidth", &TerrainShape::streamWidth);
    r.Field("streamOffset", &TerrainShape::streamOffset);
    r.Field("hollowRadius", &TerrainShape::hollowRadius);
    r.Field("hollowDepth", &TerrainShape::hollowDepth);
    r.Field("hollowCenter", &TerrainShape::hollowCenter);
}

}  // namespace sq
