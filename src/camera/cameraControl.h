#pragma once

#include "camera/cameraFollow.h"
#include "platform/core/Component.h"
#include "platform/core/Coroutine.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

// Keeps the chase camera out of walls (limits its follow offset while its
// two volumes touch something), looks at the target and eases the field of
// view wider on a sprint and back on a walk.
class cameraControl : public Component {
public:
    Ref<Transform> rotationTarget;
    bool collided1 = false;
    bool collided2 = false;
    float offsetMaxZ = -5;
    float offsetMinZ = -2;
    float offsetMaxZ1 = -4;
    float offsetMinZ1 = -3;
    Ref<cameraFollow> camFollow;
    bool followingBall = false;
    float defaultFov = 60;         // degrees
    float targetFovOnSprint = 70;  // degrees
    float fovSmoothSpeed = 10;

    static void Reflect(Reflector& r);

    void Start() override;
    void FixedUpdate() override;

    void increaseFovOnSprint();
    void decreaseFovOnWalk();
    // The offset limits of one physics step (without the look-at).
    void LimitOffsets();

private:
    Coroutine ChangeFov(float target);
};

}  // namespace sq
