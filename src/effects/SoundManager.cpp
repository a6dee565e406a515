#include "effects/SoundManager.h"

#include "platform/core/Debug.h"
#include "platform/core/Format.h"
#include "platform/core/GameObject.h"

namespace sq {

void SoundManager::Awake()
{
    instance = this;
}

void SoundManager::OnDestroy()
{
    if (instance.get() == this) instance = nullptr;
}

AudioClip* SoundManager::getClip(SoundEffect effect) const
{
    for (const Sounds& s : clips) {
        if (s.clipFor == effect) return s.clip.get();
    }
    return nullptr;
}

void SoundManager::PlaySFXAtPoint(SoundEffect effect, Vector3 position, float volume)
{
    AudioClip* clip = getClip(effect);
    if (!clip) {
        Debug::Log(Cat("No clip Found For", effect));
        return;
    }
    Debug::Log(Cat("Playing ", effect, " at ", position));
    transform().setPosition(position);
    if (audioSource) audioSource->PlayOneShot(clip, volume);
}

void SoundManager::PlayOneShotInBG(SoundEffect effect, float volume)
{
    AudioClip* clip = getClip(effect);
    if (!clip) {
        Debug::Log(Cat("No clip Found For", effect));
        return;
    }
    Debug::Log(Cat("Playing Sound in BG ", effect));
    if (!bGAudioSource) return;
    bGAudioSource->volume = volume;
    bGAudioSource->PlayOneShot(clip, volume);
}

void SoundManager::StopBGMusic()
{
    if (bGAudioSource) bGAudioSource->Stop();
}

void SoundManager::StartBGMusic()
{
    if (bGAudioSource) bGAudioSource->Play();
}

void SoundManager::Reflect(Reflector& r)
{
    r.Static("instance", &SoundManager::instance);
    r.Field("bGAudioSource", &SoundManager::bGAudioSource);
    r.Field("bGAudioClip", &SoundManager::bGAudioClip);
    r.Field("bGVolume", &SoundManager::bGVolume);
    r.Field("audioSource", &SoundManager::audioSource);
    r.Field("clips", &SoundManager::clips);
    r.Operation("PlaySFXAtPoint", &SoundManager::PlaySFXAtPoint);
    r.Operation("PlayOneShotInBG", &SoundManager::PlayOneShotInBG);
    r.Operation("StopBGMusic", &SoundManager::StopBGMusic);
    r.Operation("StartBGMusic", &SoundManager::StartBGMusic);
}

}  // namespace sq
