#pragma once

#include <vector>

#include "effects/SoundEffect.h"
#include "effects/Sounds.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Vector3.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

// The gameplay scene's player of sound effects by kind and owner of the
// background music.
class SoundManager : public Component {
public:
    // The last manager created.
    static inline Ref<SoundManager> instance;

    Ref<AudioSource> bGAudioSource;
    Ref<AudioClip> bGAudioClip;
    float bGVolume = 1;
    // Sits on the manager's own object, which moves to each effect's place.
    Ref<AudioSource> audioSource;
    std::vector<Sounds> clips;

    static void Reflect(Reflector& r);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void PlaySFXAtPoint(SoundEffect effect, Vector3 position, float volume);
    void PlayOneShotInBG(SoundEffect effect, float volume);
    void StopBGMusic();
    void StartBGMusic();
    void PlaySFX() {}
    // The clip of the first table entry for `effect`, or null.
    AudioClip* getClip(SoundEffect effect) const;

private:
    // A voice of its own at `position`, set up like `audioSource`, so a
    // sound that is still playing stays where it started.
    void PlayPlaced(AudioClip& clip, Vector3 position, float volume);
};

}  // namespace sq
