#pragma once

#include "platform/core/Component.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

// Hides its own object `removeAfterSecs` of game time after it was shown.
class TimedText : public Component {
public:
    float removeAfterSecs = 0;
    float currentTime = 0;

    static void Reflect(Reflector& r);

    void OnEnable() override;
    void Update() override;

private:
    bool enabledBefore_ = false;
};

}  // namespace sq
