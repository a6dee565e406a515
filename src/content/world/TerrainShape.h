#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Vector3.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

// The shape of one level's ground, as its world's data file gives it: a flat
// arena floor in the middle (where the level's spawn point, animals and coins
// stand at height 0), rising to a rim of rolling hills that closes the arena,
// and the world's own feature: a stream ("Forest"), a frozen lake ("Snow") or
// a flat village green ("Story"). All lengths in metres.
struct TerrainShape {
    int32_t seed = 1;
    Vector3 size = {110, 16, 110};  // extent of the ground; y: the height a sample of 1 stands for
    int32_t resolution = 89;        // samples per side
    float floorDepth = 4;           // how far the lowest ground (stream, lake) may sink below the floor
    float arenaRadius = 28;         // flat floor around the centre
    float rimWidth = 16;            // from the floor's edge to the full hills
    float rimHeight = 5;            // height the rim climbs to
    float hillHeight = 7;           // extra height of the rolling hills beyond the rim
    float hillScale = 30;           // length of one hill
    float floorRoll = 0;            // undulation of the floor itself (0: flat)
    // A stream: depth 0 for none. It runs along x at `streamOffset` from the centre, meandering.
    float streamDepth = 0;
    float streamWidth = 4;
    float streamOffset = 36;
    // A hollow: radius 0 for none. At `hollowCenter` (x, z from the centre), sunk
    // `hollowDepth` below the floor (negative depth raises a plateau at floor height).
    float hollowRadius = 0;
    float hollowDepth = 0.3f;
    Vector3 hollowCenter = {0, 0, 0};

    static void Reflect(Reflector& r);

    // Height (m above the floor, negative below) at x, z metres from the centre.
    float HeightAt(float x, float z) const;
    // The sample grid for a HeightField whose origin sits at (-size.x/2, -floorDepth, -size.z/2)
    // from the centre: fractions of size.y, row by row along +z.
    void Fill(std::vector<float>& out) const;
};

}  // namespace sq
