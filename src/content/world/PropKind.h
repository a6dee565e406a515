#pragma once

#include <cstdint>
#include <string>

#include "platform/core/Vector3.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

// One kind of prop a level's ground scatters: which prefab, how many, where
// (a ring of `minRadius` to `maxRadius` metres around `center`, the offset
// from the arena's centre), how big, and how much room it keeps. Props that
// block keep `clearance` metres from the level's own points (spawn point,
// animals, patrol points, coins) and from each other.
struct PropKind {
    std::string prefab;  // under assets/resources/
    int32_t count = 0;
    Vector3 center = {0, 0, 0};
    float minRadius = 0;
    float maxRadius = 10;
    float minScale = 1;
    float maxScale = 1;
    float clearance = 2;
    bool blocks = true;     // keeps room from the level's points and other blocking props
    bool evenly = false;    // spread evenly round the ring (fences), facing along it
    bool facesIn = false;   // turned to face the centre (barns round a green)

    static void Reflect(Reflector& r)
    {
        r.Field("prefab", &PropKind::prefab);
        r.Field("count", &PropKind::count);
        r.Field("center", &PropKind::center);
        r.Field("minRadius", &PropKind::minRadius);
        r.Field("maxRadius", &PropKind::maxRadius);
        r.Field("minScale", &PropKind::minScale);
        r.Field("maxScale", &PropKind::maxScale);
        r.Field("clearance", &PropKind::clearance);
        r.Field("blocks", &PropKind::blocks);
        r.Field("evenly", &PropKind::evenly);
        r.Field("facesIn", &PropKind::facesIn);
    }
};

}  // namespace sq
