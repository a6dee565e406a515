#pragma once

#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace sq {

class Reflector;

// A place sound comes from. Its clip plays from the start with Play; any
// number of one-shots overlap on top of it. Its settings are read again every
// frame, so changing the volume or moving the object is heard at once, also
// on the one-shots already playing. Disabling it stops all of its sounds.
class AudioSource : public Component {
public:
    static void Reflect(Reflector& r);

    Ref<AudioClip> clip;
    std::string clipName;     // an AudioClips name, looked up in Awake when `clip` is empty
    float volume = 1;         // 0..1 (clamped when mixed)
    float pitch = 1;          // playback rate, 0.01..4 (clamped when mixed)
    bool loop = false;        // the clip started by Play repeats; one-shots never do
    bool playOnAwake = true;  // Play whenever the source becomes enabled
    float spatialBlend = 0;   // 0: 2D, heard the same anywhere; 1: placed and attenuated by distance
    float minDistance = 1;    // metres; full volume inside
    float maxDistance = 500;  // metres; volume falls as minDistance / distance out to here, then holds
    bool mute = false;        // silent, but time still runs

    // Plays `clip` from its first sample, replacing what Play started before.
    void Play();
    // Stops the clip and every one-shot of this source.
    void Stop();
    void Pause();
    void UnPause();
    // Plays `oneShot` once at volume * volumeScale, overlapping whatever plays.
    void PlayOneShot(AudioClip* oneShot, float volumeScale = 1);

    // True while the clip or a one-shot of this source plays (not paused).
    bool isPlaying() const;
    // Seconds into the clip started by Play; 0 when it is not playing.
    float time() const;
    void setTime(float seconds);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    bool CanPlay(const char* what) const;
};

}  // namespace sq
