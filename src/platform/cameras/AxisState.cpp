#include "platform/cameras/AxisState.h"

#include <cmath>

#include "platform/core/Mathf.h"
#include "platform/input/Input.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

namespace {
constexpr float kDeltaAxisStep = 1.0f / 60;  // seconds
}  // namespace

void AxisState::Reflect(Reflector& r)
{
    r.Field("value", &AxisState::value);
    r.Field("maxSpeed", &AxisState::maxSpeed);
    r.Field("inputAxisName", &AxisState::inputAxisName);
    r.Field("inputAxisValue", &AxisState::inputAxisValue);
    r.Field("invertInput", &AxisState::invertInput);
    r.Field("minValue", &AxisState::minValue);
    r.Field("maxValue", &AxisState::maxValue);
    r.Field("wrap", &AxisState::wrap);
}

AxisState AxisState::Heading(std::string inputAxis)
{
    AxisState a;
    a.inputAxisName = std::move(inputAxis);
    return a;
}

AxisState AxisState::Height(std::string inputAxis)
{
    AxisState a;
    a.value = 0.5f;
    a.maxSpeed = 2;
    a.inputAxisName = std::move(inputAxis);
    a.invertInput = true;
    a.minValue = 0;
    a.maxValue = 1;
    a.wrap = false;
    return a;
}

void AxisState::Update(float dt)
{
    if (!inputAxisName.empty()) {
        inputAxisValue = Input::GetAxis(inputAxisName);
        readInput_ = true;
    } else if (readInput_) {
        inputAxisValue = 0;
        readInput_ = false;
    }
    // A mouse's axis is this frame's travel: scaled by the frame time, the
    // same hand movement would turn four times as far at 30 frames per
    // second as at 120. It moves the value as a stick held for one frame of
    // kDeltaAxisStep would, so the speed tuned at 60 frames per second holds.
    const bool perFrame = readInput_ && Input::IsDeltaAxis(inputAxisName);
    value += inputAxisValue * maxSpeed * (perFrame ? kDeltaAxisStep : dt) * (invertInput ? -1.0f : 1.0f);
    ApplyRange();
}

void AxisState::ApplyRange()
{
    if (!std::isfinite(value)) value = minValue;
    const float range = maxValue - minValue;
    if (!(range > 0)) {
        value = minValue;
        return;
    }
    if (wrap) {
        // The top of the range is the same heading as the bottom.
        if (value > maxValue || value < minValue) value = minValue + Mathf::Repeat(value - minValue, range);
    } else {
        value = Mathf::Clamp(value, minValue, maxValue);
    }
}

}  // namespace sq
