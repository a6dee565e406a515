#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

// A scene's music loop and a source for one-shots handed to it.
class SceneSoundManager : public Component {
public:
    Ref<AudioSource> BG_musicSource;
    Ref<AudioSource> soundEffectSource;
    Ref<AudioClip> BG_musicClip;

    static void Reflect(Reflector& r);

    void Start() override;
    void PlaySoundClip(AudioClip* clip);
};

}  // namespace sq
