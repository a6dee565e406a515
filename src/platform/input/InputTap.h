#pragma once

#include <cstdint>
#include <string_view>

#include "platform/core/Vector2.h"

namespace sq {

enum class KeyCode : uint16_t;
enum class TouchPhase : uint8_t;

// One piece of the player's input as a source fed it (window, console, bot).
struct InputEvent {
    enum class Kind : uint8_t { Key, MouseButton, MousePosition, MouseDelta, Axis, Touch, Focus };
    Kind kind = Kind::Key;
    int code = 0;            // key code, mouse button, or finger id
    bool on = false;         // key or button down, axis set, focused
    uint8_t phase = 0;       // touches: the TouchPhase
    Vector2 position;        // pointer, delta or touch position (pixels)
    float value = 0;         // axis value
    std::string_view axis;   // axis name; valid during the call only
};

// Sees every event fed to the input state, and each frame as it begins:
// what an input recorder (or a replay check) needs, and nothing else.
class InputTap {
public:
    virtual ~InputTap() = default;
    virtual void OnInput(const InputEvent& event) = 0;
    // Called as the frame takes its input, with the frame's unscaled delta.
    virtual void OnBeginFrame(float unscaledDeltaSeconds) = 0;
};

}  // namespace sq
