#pragma once

#include "platform/core/Color.h"

namespace sq {

class Reflector;

// The tints of a control's states, faded in over `fadeDuration` real seconds.
struct ColorBlock {
    Color normalColor = Color::white();
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color selectedColor{0.96f, 0.96f, 0.96f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1;
    float fadeDuration = 0.1f;

    static void Reflect(Reflector& r);
};

}  // namespace sq
