/*
 * Passes playback requests on to the AudioSystem, which tracks what each source is playing; the
 * component itself holds only settings. Calls that start a sound use AudioSystem::Get, while
 * stopping, pausing and queries use Find and do nothing, or report silence, when there is no
 * system. A source set up by clipName needs Awake to run before OnEnable, or there is no clip to
 * start.
 */
#include "platform/audio/AudioSource.h"

#include "platform/audio/AudioClips.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

void AudioSource::Reflect(Reflector& r)
{
    r.Field("clip", &AudioSource::clip);
    r.Field("clipName", &AudioSource::clipName);
    r.Field("volume", &AudioSource::volume);
    r.Field("pitch", &AudioSource::pitch);
    r.Field("loop", &AudioSource::loop);
    r.Field("playOnAwake", &AudioSource::playOnAwake);
    r.Field("spatialBlend", &AudioSource::spatialBlend);
    r.Field("minDistance", &AudioSource::minDistance);
    r.Field("maxDistance", &AudioSource::maxDistance);
    r.Field("mute", &AudioSource::mute);
    r.Property("time", &AudioSource::time, &AudioSource::setTime);
    r.Operation("Play", &AudioSource::Play);
    r.Operation("Stop", &AudioSource::Stop);
    r.Operation("Pause", &AudioSource::Pause);
    r.Operation("UnPause", &AudioSource::UnPause);
}

void AudioSource::Awake()
{
    // A clip assigned directly wins over the name. A failed load leaves `clip` empty, and Play
    // then does nothing.
    if (!clip && !clipName.empty()) clip = AudioClips::Load(clipName);
}

void AudioSource::OnEnable()
{
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable()
{
    if (AudioSystem* audio = AudioSystem::Find()) audio->Stop(*this);
}

// Guards both ways of starting a sound; `what` names the refused call in the warning.
bool AudioSource::CanPlay(const char* what) const
{
    if (isActiveAndEnabled()) return true;
    Debug::LogWarning(std::string("AudioSource: ") + what + " on a disabled audio source plays nothing",
                      this);
    return false;
}

void AudioSource::Play()
{
    // The clip is tested first, so a source without one stays quiet instead of warning about being
    // disabled.
    if (!clip || !CanPlay("Play")) return;
    // `false` marks this as the source's main clip, not a one-shot; the scale of 1 leaves `volume`
    // as the only level.
    AudioSystem::Get().Play(*this, *clip, false, 1.0f);
}

void AudioSource::Stop()
{
    if (AudioSystem* audio = AudioSystem::Find()) audio->Stop(*this);
}

void AudioSource::Pause()
{
    if (AudioSystem* audio = AudioSystem::Find()) audio->SetPaused(*this, true);
}

void AudioSource::UnPause()
{
    if (AudioSystem* audio = AudioSystem::Find()) audio->SetPaused(*this, false);
}

void AudioSource::PlayOneShot(AudioClip* oneShot, float volumeScale)
{
    if (!oneShot) {
        Debug::LogWarning("AudioSource: PlayOneShot without a clip plays nothing", this);
        return;
    }
    if (!CanPlay("PlayOneShot")) return;
    // Passed as a one-shot, so it overlaps the main clip instead of replacing it.
    AudioSystem::Get().Play(*this, *oneShot, true, volumeScale);
}

bool AudioSource::isPlaying() const
{
    const AudioSystem* audio = AudioSystem::Find();
    return audio && audio->IsPlaying(*this);
}

float AudioSource::time() const
{
    const AudioSystem* audio = AudioSystem::Find();
    return audio ? audio->TimeOf(*this) : 0.0f;
}

void AudioSource::setTime(float seconds)
{
    if (AudioSystem* audio = AudioSystem::Find()) audio->SetTimeOf(*this, seconds);
}

}  // namespace sq
