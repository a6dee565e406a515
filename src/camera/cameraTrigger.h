#pragma once

#include <cstdint>

#include "camera/cameraControl.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

class Collider;

// One of the chase camera's two collision volumes: tells its control
// whether it touches something that is not the player or a game trigger.
class cameraTrigger : public Component {
public:
    int32_t index = 1;  // 1 the first volume, anything else the second
    Ref<cameraControl> control;

    static void Reflect(Reflector& r);

    void OnTriggerEnter(Collider& other) override { Report(other, true); }
    void OnTriggerExit(Collider& other) override { Report(other, false); }

    // Tags the volumes never count.
    static bool Ignored(const Collider& other);

private:
    void Report(const Collider& other, bool touching);
};

}  // namespace sq
