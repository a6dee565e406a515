#pragma once

#include "platform/core/Component.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

// Turns its object about the vertical axis: the shop's display snakes sit on it.
class Turntable : public Component {
public:
    float degreesPerSecond = 20;

    static void Reflect(Reflector& r) { r.Field("degreesPerSecond", &Turntable::degreesPerSecond); }

    // Real time: the shop keeps turning while an ad has frozen the game.
    void Update() override
    {
        transform().Rotate({0, degreesPerSecond * Time::unscaledDeltaTime, 0});
    }
};

}  // namespace sq
