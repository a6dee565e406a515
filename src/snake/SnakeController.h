#pragma once

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

// The player's snake.
class SnakeController : public Component {
public:
    // How the snake and the camera are steered; any value other than Touch
    // takes the mouse-and-keyboard path.
    enum class InputDevice : int32_t { Touch = 0, MouseKeyboard = 1 };

    friend void ReflectEnum(EnumReflector& r, InputDevice*)
    {
        r.Value("Touch", InputDevice::Touch);
        r.Value("MouseKeyboard", InputDevice::MouseKeyboard);
    }
};

}  // namespace sq
