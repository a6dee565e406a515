#pragma once

#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

// One level of a mode: its root (child 0 the snake's spawn point, child 1
// the enemies container), its countdown and its instructions.
struct Level {
    Ref<GameObject> level;
    float time = 0;  // seconds
    std::string instructionalText;

    static void Reflect(Reflector& r)
    {
        r.Field("level", &Level::level);
        r.Field("time", &Level::time);
        r.Field("instructionalText", &Level::instructionalText);
    }
};

}  // namespace sq
