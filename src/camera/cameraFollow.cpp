/*
 * Recomputes the wanted position from the target's axes each frame and moves part of the way
 * there; cameraControl changes the offsets it reads.
 */
#include "camera/cameraFollow.h"

#include "platform/core/Mathf.h"
#include "platform/core/Time.h"

namespace sq {

void cameraFollow::LateUpdate()
{
    if (!target) return;
    targetPosition = target->position() + target->forward() * positionOffsetZ + target->up() * positionOffsetY +
                     target->right() * positionOffsetX;
    // With deltaTime 0.02 and speed 5 the camera covers a tenth of the remaining distance; the
    // clamp keeps a long frame from overshooting.
    transform().setPosition(
        Vector3::Lerp(transform().position(), targetPosition, Mathf::Clamp01(Time::deltaTime * positionSpeed)));
}

void cameraFollow::Reflect(Reflector& r)
{
    r.Field("target", &cameraFollow::target);
    r.Field("targetPosition", &cameraFollow::targetPosition);
    r.Field("positionSpeed", &cameraFollow::positionSpeed);
    r.Field("positionOffsetX", &cameraFollow::positionOffsetX);
    r.Field("positionOffsetY", &cameraFollow::positionOffsetY);
    r.Field("positionOffsetZ", &cameraFollow::positionOffsetZ);
}

}  // namespace sq
