/*
 * Plays sound effects looked up by kind in a clip table and runs the background music. Awake
 * publishes the manager through the static instance, and Start sets up the music from the player's
 * settings. A placed effect gets a temporary object whose source copies the settings of
 * audioSource, while a background effect goes through the music source itself.
 */
#include "effects/SoundManager.h"

#include "platform/core/Debug.h"
#include "platform/core/Format.h"
#include "gameplay/GameManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Mathf.h"
#include "platform/core/Transform.h"

namespace sq {

void SoundManager::Awake()
{
    instance = this;
}

void SoundManager::Start()
{
    bool music = false;
    GameManager* director = GameManager::instance.get();
    if (director && director->getPlayerData()) {
        music = director->getPlayerData()->GetPlayerSettings().musicToggle;
    } else {
        Debug::LogWarning("SoundManager: no carried settings, the music stays off", this);
    }
    if (!bGAudioSource) return;
    bGAudioSource->volume = bGVolume;
    bGAudioSource->clip = bGAudioClip;
    bGAudioSource->loop = music;
    if (music) {
        bGAudioSource->Play();
    } else {
        bGAudioSource->Stop();
    }
}

void SoundManager::OnDestroy()
{
    // A newer manager may have replaced this one in its own Awake, so only the manager still
    // registered clears the reference.
    if (instance.get() == this) instance = nullptr;
}

AudioClip* SoundManager::getClip(SoundEffect effect) const
{
    // The first entry of the kind decides even when its clip is unset: null is returned and later
    // duplicates are not tried.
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
    PlayPlaced(*clip, position, volume);
}

void SoundManager::PlayPlaced(AudioClip& clip, Vector3 position, float volume)
{
    // audioSource is the pattern for each voice, so without it nothing is played.
    if (!audioSource) return;
    GameObject& voice = GameObject::Create(Cat("Sound ", clip.name));
    voice.transform().setPosition(position);
    AudioSource& source = voice.AddComponent<AudioSource>();
    source.playOnAwake = false;
    source.volume = audioSource->volume;
    source.pitch = audioSource->pitch;
    source.spatialBlend = audioSource->spatialBlend;
    source.minDistance = audioSource->minDistance;
    source.maxDistance = audioSource->maxDistance;
    source.mute = audioSource->mute;
    source.PlayOneShot(&clip, volume);
    // Pitch stretches the playing time: a 2 s clip at pitch 0.5 lasts 4 s, and its object is
    // removed after 4.1 s. The floor of 0.01 keeps a zero or negative pitch from giving a division
    // by zero or a negative delay.
    Destroy(voice, clip.length() / Mathf::Max(source.pitch, 0.01f) + 0.1f);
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
    r.Operation("PlaySFX", &SoundManager::PlaySFX);
}

}  // namespace sq
