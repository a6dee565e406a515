#pragma once

#include <vector>

#include "gameplay/Level.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

// A mode's world and its levels; level number n is element n - 1.
struct ModesAndLevels {
    Ref<GameObject> gameMode;
    std::vector<Level> levels;

    static void Reflect(Reflector& r)
    {
        r.Field("gameMode", &ModesAndLevels::gameMode);
        r.Field("levels", &ModesAndLevels::levels);
    }
};

}  // namespace sq
