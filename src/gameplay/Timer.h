#pragma once

#include <cstdint>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/reflect/TypeInfo.h"
#include "platform/ui/Text.h"

namespace sq {

// The level's countdown. Enabled, it counts game time down on its HUD text,
// ticks through the last ten seconds and, when the time is used up, starts
// the director's fail sequence.
class Timer : public Component {
public:
    static void Reflect(Reflector& r);

    void OnEnable() override;
    void Update() override;

    void set(float time, Text* text);
    // The remaining seconds, never below 0.
    float getRemainingTime() const { return _time > 0 ? _time : 0; }

private:
    void TimeOver();

    float _time = 0;
    bool _tickingSound = true;
    Ref<AudioSource> _audioSource;
    Ref<AudioClip> _tickingSoundClip;
    int32_t _min = 0;
    int32_t _sec = 0;
    bool _playingTickingSound = false;
    Ref<Text> _timerText;
    // Lifecycle bookkeeping, not part of the countdown.
    bool enabledBefore_ = false;
};

}  // namespace sq
