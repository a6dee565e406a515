/*
 * Adjusts the offsets that cameraFollow uses, aims the camera at its target and eases its field of
 * view. The limits depend on collided1 and collided2, which cameraTrigger sets from outside.
 * LimitOffsets changes numbers only; the camera itself moves in cameraFollow's LateUpdate.
 */
#include "camera/cameraControl.h"

#include "platform/cameras/Camera.h"
#include "platform/core/GameObject.h"
#include "platform/core/Mathf.h"
#include "platform/core/Time.h"

namespace sq {

void cameraControl::Start()
{
    camFollow = GetComponent<cameraFollow>();
    // Without a Camera, defaultFov keeps its initial value. This reading is what decreaseFovOnWalk
    // returns to.
    if (Camera* cam = GetComponent<Camera>()) defaultFov = cam->fieldOfView();
}

void cameraControl::LimitOffsets()
{
    cameraFollow* follow = camFollow.get();
    if (followingBall || !follow) return;
    float& z = follow->positionOffsetZ;
    // Z is negative behind the target, so a larger value is closer. With nothing touched, -3 is
    // pushed back to -5, while -6 stays.
    if (!collided1 && !collided2) {
        if (z > offsetMaxZ) z = offsetMaxZ;
    } else if (collided1 && !collided2) {
        // With the first volume touching, the camera is drawn in: -5 becomes -2, and -1 stays.
        if (z < offsetMinZ) z = offsetMinZ;
    } else if (collided1 && collided2) {
        if (z < offsetMinZ) z = offsetMinZ;
        // Both volumes touching also centres the camera sideways behind the target.
        follow->positionOffsetX = 0;
    } else {
        if (z < offsetMinZ1) {
            z = offsetMinZ1;
        } else if (z > offsetMaxZ1) {
            z = offsetMaxZ1;
        }
        follow->positionOffsetX = 0;
    }
}

void cameraControl::FixedUpdate()
{
    LimitOffsets();
    if (rotationTarget) transform().LookAt(*rotationTarget, Vector3::up());
}

void cameraControl::increaseFovOnSprint()
{
    // Ends a fade still running, as two loops with different targets would pull the field of view
    // both ways. It stops every coroutine of this component, so one added later would be cut off
    // here too.
    StopAllCoroutines();
    StartCoroutine(ChangeFov(targetFovOnSprint));
}

void cameraControl::decreaseFovOnWalk()
{
    StopAllCoroutines();
    StartCoroutine(ChangeFov(defaultFov));
}

Coroutine cameraControl::ChangeFov(float target)
{
    Camera* cam = GetComponent<Camera>();
    while (cam && cam->fieldOfView() != target) {
        co_await WaitForSeconds{0.05f};
        // Fetched again after each wait, because the camera may have gone while the coroutine was
        // suspended.
        cam = GetComponent<Camera>();
        if (!cam) break;
        const float current = cam->fieldOfView();
        // Each step covers a share of what remains: with deltaTime 0.02 and speed 10 the share is
        // 0.2, so 60 towards 70 gives 62, then 63.6. The clamp prevents overshooting.
        cam->setFieldOfView(current + (target - current) * Mathf::Clamp01(Time::deltaTime * fovSmoothSpeed));
    }
}

void cameraControl::Reflect(Reflector& r)
{
    r.Field("rotationTarget", &cameraControl::rotationTarget);
    r.Field("collided1", &cameraControl::collided1);
    r.Field("collided2", &cameraControl::collided2);
    r.Field("offsetMaxZ", &cameraControl::offsetMaxZ);
    r.Field("offsetMinZ", &cameraControl::offsetMinZ);
    r.Field("offsetMaxZ1", &cameraControl::offsetMaxZ1);
    r.Field("offsetMinZ1", &cameraControl::offsetMinZ1);
    r.Field("camFollow", &cameraControl::camFollow);
    r.Field("followingBall", &cameraControl::followingBall);
    r.Field("defaultFov", &cameraControl::defaultFov);
    r.Field("targetFovOnSprint", &cameraControl::targetFovOnSprint);
    r.Field("fovSmoothSpeed", &cameraControl::fovSmoothSpeed);
    r.Operation("increaseFovOnSprint", &cameraControl::increaseFovOnSprint);
    r.Operation("decreaseFovOnWalk", &cameraControl::decreaseFovOnWalk);
}

}  // namespace sq
