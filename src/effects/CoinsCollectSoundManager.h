#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

// Plays the coin sound on its own object's source; the first one registered stays.
class CoinsCollectSoundManager : public Component {
public:
    static inline Ref<CoinsCollectSoundManager> instance;

    Ref<AudioSource> coinSoundSource;
    Ref<AudioClip> coinCollectAudioClip;

    static void Reflect(Reflector& r);

    void Start() override;
    void OnDestroy() override;
    void PlayCoinCollectSound();
};

}  // namespace sq
