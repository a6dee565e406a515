#pragma once

#include <cstdint>
#include <vector>

#include "content/world/PropKind.h"
#include "platform/core/Component.h"
#include "platform/core/Vector3.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

// Scatters a level's props (trees, pines, rocks, bushes, fences, barns) over
// its ground when the level is first activated, from a seed, so the same
// level always looks the same. Sits on the level's ground next to its
// WorldTerrain, which gives the heights; the props become children of the
// child "Props".
class PropScatter : public Component {
public:
    int32_t seed = 1;
    std::vector<PropKind> kinds;
    int32_t attempts = 30;  // tries per prop before a crowded ring gives up on it

    static void Reflect(Reflector& r);

    void Awake() override;

    int32_t placedCount() const { return placed_; }

private:
    int32_t placed_ = 0;
};

}  // namespace sq
