/*
 * Loops one music clip for a scene and plays one-shots handed in by other code. Start settles
 * which sources are used and starts the loop; PlaySoundClip then needs only the sound effect
 * source, so it works without any music.
 */
#include "effects/SceneSoundManager.h"

#include "platform/core/GameObject.h"

namespace sq {

void SceneSoundManager::Start()
{
    // Each source stands for its object: the first source there is the one played.
    if (soundEffectSource) soundEffectSource = soundEffectSource->gameObject().GetComponent<AudioSource>();
    if (BG_musicSource) BG_musicSource = BG_musicSource->gameObject().GetComponent<AudioSource>();
    if (!BG_musicSource) return;
    BG_musicSource->clip = BG_musicClip;
    BG_musicSource->loop = true;
    BG_musicSource->Play();
}

void SceneSoundManager::PlaySoundClip(AudioClip* clip)
{
    // A null clip or an unset source makes the call do nothing.
    if (soundEffectSource && clip) soundEffectSource->PlayOneShot(clip, 1);
}

void SceneSoundManager::Reflect(Reflector& r)
{
    r.Field("BG_musicSource", &SceneSoundManager::BG_musicSource);
    r.Field("soundEffectSource", &SceneSoundManager::soundEffectSource);
    r.Field("BG_musicClip", &SceneSoundManager::BG_musicClip);
    r.Operation("PlaySoundClip", &SceneSoundManager::PlaySoundClip);
}

}  // namespace sq
