#pragma once

#include <string>
#include <vector>

#include "platform/reflect/TypeInfo.h"
#include "records/LockFlag.h"

namespace sq {

// What the unlocked-snakes file keeps of one shop snake.
struct UnlockedStats {
    std::string snakeName;
    bool isLocked = false;
    std::vector<LockFlag> skins;  // skins[j]: skin j + 1 is still locked

    static void Reflect(Reflector& r)
    {
        r.Field("snakeName", &UnlockedStats::snakeName);
        r.Field("isLocked", &UnlockedStats::isLocked);
        r.Field("skins", &UnlockedStats::skins);
    }
};

}  // namespace sq
