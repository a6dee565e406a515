#pragma once

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Coroutine.h"
#include "platform/core/Ref.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

class GameObject;
class Image;

// A stand-alone health bar that shows itself when its owner is hit and hides
// itself two seconds after the earliest hit still pending.
class FloatingHealthBars : public Component {
public:
    int32_t Health = 100;  // may go below 0
    int32_t maxhealth = 100;
    Ref<Image> HealthImage;
    Ref<GameObject> FloatingHealths;

    static void Reflect(Reflector& r);

    void OnEnable() override;

    void HitDamage(int32_t hit);

private:
    Coroutine Healthoff();

    bool setUp_ = false;
};

}  // namespace sq
