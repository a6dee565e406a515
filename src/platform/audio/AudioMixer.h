#pragma once

#include <memory>
#include <string>

#include "platform/core/Vector3.h"

namespace sq {

class AudioClip;

// What one voice sounds like this frame, worked out by AudioSystem in the
// listener's frame (x right, y up, z forward), so both mixers below get the
// same figures and neither knows of transforms or components.
struct VoiceSettings {
    float gain = 1;   // volume, volume scale and mute; the listener's gain comes on top
    float pitch = 1;  // playback rate factor
    bool loop = false;
    bool spatial = false;     // false: plain 2D, channels as recorded, no attenuation
    Vector3 direction;        // unit vector toward the sound, already pulled to the centre by the blend
    float distance = 0;       // metres from the listener
    float minDistance = 1;    // full volume inside
    float maxDistance = 500;  // attenuation stops here
    float rolloff = 1;        // the spatial blend: 0 no attenuation, 1 min / distance
};

// A fixed set of voices mixed into interleaved stereo float, on demand. The
// engine renders exactly as many frames as the frame's time holds; nothing
// runs between renders, so the output depends only on the calls made.
class AudioMixer {
public:
    static constexpr int kChannels = 2;

    virtual ~AudioMixer() = default;
    virtual const char* name() const = 0;

    // Starts `voice` at the clip's first sample, replacing what it played.
    virtual void Start(int voice, const AudioClip& clip, const VoiceSettings& settings) = 0;
    virtual void Apply(int voice, const VoiceSettings& settings) = 0;
    virtual void Stop(int voice) = 0;
    virtual void SetPaused(int voice, bool paused) = 0;
    // True once a started, non-looping voice has played its last sample.
    virtual bool Finished(int voice) const = 0;
    virtual double Position(int voice) const = 0;  // seconds into the clip
    virtual void Seek(int voice, double seconds) = 0;

    virtual void SetListenerGain(float gain) = 0;
    // Settings applied since the last render take effect together here.
    virtual void BeginUpdate() {}
    virtual void EndUpdate() {}
    virtual void Render(float* interleaved, int frames) = 0;
};

// OpenAL Soft through its loopback device; null with the reason in `why`
// when the library lacks the loopback extension or refuses the format.
std::unique_ptr<AudioMixer> CreateOpenAlMixer(int voices, int sampleRate, std::string* why);
// Our own small mixer: linear resampling, inverse-distance attenuation and a
// constant-power pan. It keeps the game's sound going where OpenAL cannot.
std::unique_ptr<AudioMixer> CreateInternalMixer(int voices, int sampleRate);

}  // namespace sq
