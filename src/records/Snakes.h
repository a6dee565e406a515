#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/reflect/TypeInfo.h"
#include "records/SkinWithPrice.h"

namespace sq {

// One playable snake of the shop table; the values come from the menu scene.
// Skin number n is skins[n - 1]; every snake has as many skins as the first.
struct Snakes {
    std::string name;
    Ref<GameObject> snake;  // the display model in the menu
    std::vector<SkinWithPrice> skins;
    int32_t price = 0;  // coins
    bool isLocked = false;

    static void Reflect(Reflector& r)
    {
        r.Field("name", &Snakes::name);
        r.Field("snake", &Snakes::snake);
        r.Field("skins", &Snakes::skins);
        r.Field("price", &Snakes::price);
        r.Field("isLocked", &Snakes::isLocked);
    }
};

}  // namespace sq
