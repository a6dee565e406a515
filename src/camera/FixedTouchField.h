#pragma once

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Vector2.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

// The HUD area the player drags over to turn the camera; TouchDist is this
// frame's drag in screen pixels.
class FixedTouchField : public Component {
public:
    Vector2 TouchDist;
    Vector2 PointerOld;
    bool Pressed = false;

    static void Reflect(Reflector& r);

    void resetC() { Pressed = false; }

protected:
    int32_t PointerId = 0;

private:
    bool increasing = false;
};

}  // namespace sq
