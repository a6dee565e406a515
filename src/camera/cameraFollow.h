#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "platform/core/Vector3.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

// Glides its camera to an offset from the target, measured along the
// target's own right, up and forward axes.
class cameraFollow : public Component {
public:
    Ref<Transform> target;
    Vector3 targetPosition;
    float positionSpeed = 5;  // fraction per second
    float positionOffsetX = 0;
    float positionOffsetY = 2;
    float positionOffsetZ = -5;

    static void Reflect(Reflector& r);

    void LateUpdate() override;
};

}  // namespace sq
