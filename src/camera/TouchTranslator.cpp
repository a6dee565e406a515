/*
 * Adds a time-scaled share of the touch field's drag to the free-look camera's two axes each
 * frame, as long as the snake controller takes its input from touch. The other methods act on the
 * same camera directly, setting its targets, its input axis names or its axis values, and do
 * nothing without a camera.
 */
#include "camera/TouchTranslator.h"

#include "platform/core/Debug.h"
#include "platform/core/Mathf.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace sq {

void TouchTranslator::Start()
{
    if (!snakeController) {
        Debug::LogWarning("Missing Snake Controller in at Start()", this);
        // SetController only stores the reference, so whoever supplies a controller later must
        // also enable this component again.
        setEnabled(false);
    }
    // Replaces whatever was set earlier; a SetSensitivty call has to come after Start to last.
    sensitivity = 1;
}

void TouchTranslator::LateUpdate()
{
    if (!snakeController || snakeController->inputBy != SnakeController::InputDevice::Touch) return;
    if (!freeLookCam || !touchField) return;
    time = Time::deltaTime * sensitivity;
    const float t = Mathf::Clamp01(time);
    // Interpolating from v to v + drag by t adds drag * t. With deltaTime 0.02 and sensitivity
    // 1.5, t is 0.03, so a drag of 20 adds 0.6 here and, being divided by ten, 0.06 to the
    // vertical axis. The clamp limits a slow frame to one whole drag.
    freeLookCam->xAxis.value = Mathf::Lerp(freeLookCam->xAxis.value, freeLookCam->xAxis.value + touchField->TouchDist.x, t);
    freeLookCam->yAxis.value =
        Mathf::Lerp(freeLookCam->yAxis.value, freeLookCam->yAxis.value + touchField->TouchDist.y / 10, t);
}

void TouchTranslator::SetFollowTarget(Transform* target)
{
    if (!freeLookCam) return;
    freeLookCam->follow = target;
    freeLookCam->lookAt = target;
}

void TouchTranslator::UpdateAxisName(const std::string& x, const std::string& y)
{
    if (!freeLookCam) return;
    freeLookCam->xAxis.inputAxisName = x;
    freeLookCam->yAxis.inputAxisName = y;
}

void TouchTranslator::ForceSetValues(float x, float y)
{
    if (!freeLookCam) return;
    freeLookCam->xAxis.value = x;
    freeLookCam->yAxis.value = y;
    // The camera's own range handling: a heading past 180 reads as its negative turn.
    freeLookCam->xAxis.ApplyRange();
    // Comes after both values are written, since it works on the value the axis holds.
    freeLookCam->yAxis.ApplyRange();
}

void TouchTranslator::Reflect(Reflector& r)
{
    r.Field("snakeController", &TouchTranslator::snakeController);
    r.Field("freeLookCam", &TouchTranslator::freeLookCam);
    r.Field("touchField", &TouchTranslator::touchField);
    r.Field("sensitivity", &TouchTranslator::sensitivity);
    r.Field("time", &TouchTranslator::time);
    r.Operation("SetController", &TouchTranslator::SetController);
    r.Operation("SetFollowTarget", &TouchTranslator::SetFollowTarget);
    r.Operation("UpdateAxisName", &TouchTranslator::UpdateAxisName);
    r.Operation("SetSensitivty", &TouchTranslator::SetSensitivty);
    r.Operation("ForceSetValues", &TouchTranslator::ForceSetValues);
}

}  // namespace sq
