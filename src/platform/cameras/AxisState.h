#pragma once

#include <string>

namespace sq {

class Reflector;

// One axis of a free-look camera: its value, the input axis it reads every
// frame (none when the name is empty; then `inputAxisValue` is whatever code
// puts there), how fast the input moves it, and its range, which either
// wraps (a heading) or clamps.
struct AxisState {
    float value = 0;
    float maxSpeed = 300;  // value units per second at full input; per 60 units of mouse travel on a mouse axis
    std::string inputAxisName;
    float inputAxisValue = 0;
    bool invertInput = false;
    float minValue = -180;
    float maxValue = 180;
    bool wrap = true;

    static void Reflect(Reflector& r);

    // Degrees in -180..180, wrapping, 300 per second at full input.
    static AxisState Heading(std::string inputAxis);
    // 0..1, clamped, 2 per second at full input, inverted as a mouse's Y reads.
    static AxisState Height(std::string inputAxis);

    // Reads the input (when named), moves the value and applies the range.
    void Update(float dt);
    // The range alone, for values set by code.
    void ApplyRange();

private:
    // Whether the last update read a named axis: the moment the name is
    // cleared, the input it read stops counting.
    bool readInput_ = false;
};

}  // namespace sq
