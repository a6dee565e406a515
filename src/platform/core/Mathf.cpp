#include "platform/core/Mathf.h"

namespace sq {

float Mathf::SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                        float deltaTime)
{
    smoothTime = Max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    // Cheap rational stand-in for exp(-x), accurate over the step sizes a frame produces.
    float x = omega * deltaTime;
    float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

    float change = current - target;
    float originalTo = target;
    float maxChange = maxSpeed * smoothTime;
    change = Clamp(change, -maxChange, maxChange);
    target = current - change;

    float temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * exp;
    float output = target + (change + temp) * exp;

    if ((originalTo - current > 0.0f) == (output > originalTo)) {
        output = originalTo;
        // Arrived: the spring is at rest. (output - originalTo) / deltaTime is
        // zero here, but would be 0/0 on a paused frame, so say it directly.
        currentVelocity = 0.0f;
    }
    return output;
}

float Mathf::SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                        float deltaTime)
{
    return SmoothDamp(current, target, currentVelocity, smoothTime, Infinity, deltaTime);
}

float Mathf::SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime,
                             float maxSpeed, float deltaTime)
{
    target = current + DeltaAngle(current, target);
    return SmoothDamp(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
}

float Mathf::SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime,
                             float deltaTime)
{
    return SmoothDampAngle(current, target, currentVelocity, smoothTime, Infinity, deltaTime);
}

}  // namespace sq
