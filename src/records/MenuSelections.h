#pragma once

#include <cstdint>
#include <string>

#include "platform/core/Ref.h"
#include "platform/core/Texture.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

// What the player chose in the menu, carried into the gameplay scene. Numbers
// are 1-based. A value-initialised record is all zeros; Init gives the
// "nothing chosen yet" values.
struct MenuSelections {
    int32_t snakeNo = 0;
    Ref<Texture> skin;
    int32_t skinNo = 0;
    int32_t questNo = 0;
    std::string gameMode;

    void Init()
    {
        snakeNo = -1;
        skin = nullptr;
        skinNo = -1;
        questNo = -1;
        gameMode.clear();
    }

    static void Reflect(Reflector& r)
    {
        r.Field("snakeNo", &MenuSelections::snakeNo);
        r.Field("skin", &MenuSelections::skin);
        r.Field("skinNo", &MenuSelections::skinNo);
        r.Field("questNo", &MenuSelections::questNo);
        r.Field("gameMode", &MenuSelections::gameMode);
        r.Operation("Init", &MenuSelections::Init);
    }
};

}  // namespace sq
