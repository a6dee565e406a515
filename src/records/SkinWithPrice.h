#pragma once

#include <cstdint>

#include "platform/core/Ref.h"
#include "platform/core/Sprite.h"
#include "platform/core/Texture.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

// One skin of a shop snake; the values come from the menu scene.
struct SkinWithPrice {
    Ref<Texture> skin;
    Ref<Sprite> skinSprite;
    int32_t price = 0;  // coins
    bool isLocked = false;

    static void Reflect(Reflector& r)
    {
        r.Field("skin", &SkinWithPrice::skin);
        r.Field("skinSprite", &SkinWithPrice::skinSprite);
        r.Field("price", &SkinWithPrice::price);
        r.Field("isLocked", &SkinWithPrice::isLocked);
    }
};

}  // namespace sq
