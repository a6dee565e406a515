#pragma once

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/reflect/TypeInfo.h"
#include "platform/ui/Text.h"

namespace sq {

// The frames-per-second overlay. It counts real time, so a frozen game still
// shows its frame rate.
class FPSCounter : public Component {
public:
    static constexpr float fpsMeasurePeriod = 0.3f;  // seconds of real time per measure

    Ref<Text> fpsText;

    static void Reflect(Reflector& r);

    void OnEnable() override;
    void Update() override;

private:
    int32_t m_FpsAccumulator = 0;
    float m_FpsNextPeriod = 0;
    int32_t m_CurrentFps = 0;
    bool enabledBefore_ = false;
};

}  // namespace sq
