#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Subsystem.h"

namespace sq {

class AudioClip;
class AudioListener;
class AudioMixer;
class AudioSource;
class SdlOutput;
struct VoiceSettings;

// The engine's sound: a fixed pool of voices mixed to stereo at a fixed rate.
// Every frame, after LateUpdate, it places the voices relative to the active
// listener and renders exactly that frame's share of samples (the fraction of
// a sample left over carries to the next frame), so what plays depends on the
// frame times given, never on a clock or a device. The samples then go to the
// capture buffer and/or the sound card, if either is set, or nowhere.
class AudioSystem final : public Subsystem {
public:
    enum class MixerKind : int32_t {
        Automatic,  // OpenAL Soft's loopback device, else the internal mixer
        Internal,   // the internal mixer only
    };

    static constexpr int kSampleRate = 48000;  // frames per second
    static constexpr int kChannels = 2;        // interleaved left, right
    static constexpr int kMaxVoices = 64;      // sounds that can play at once

    explicit AudioSystem(MixerKind kind = MixerKind::Automatic);
    ~AudioSystem() override;

    // The current engine's audio, made on first use.
    static AudioSystem& Get();
    // The current engine's audio if it exists yet.
    static AudioSystem* Find();

    void LateFrame(float unscaledDt) override;

    // Every rendered frame is appended here (interleaved stereo), until set
    // back to null. The vector belongs to the caller; reserve it to keep
    // the mix free of allocation.
    void SetCaptureBuffer(std::vector<float>* buffer) { capture_ = buffer; }
    // Opens the sound card through SDL2; `driver` names an SDL audio driver,
    // null for SDL's choice. Where there is no device it falls back to SDL's
    // dummy driver, then to silence, with a warning: never an error.
    // True when SDL took the output (a real device or the dummy driver).
    bool OpenDevice(const char* driver = nullptr);
    void CloseDevice();
    bool deviceOpen() const;

    // Loudness of the last frame rendered: RMS over both channels, or of one
    // channel (0 left, 1 right); 0 before anything was rendered.
    float lastFrameRms() const;
    float lastFrameRms(int channel) const;
    int lastFrameLength() const { return lastFrames_; }  // frames

    const char* mixerName() const;
    bool usesOpenAl() const { return usesOpenAl_; }
    int activeVoiceCount() const;

private:
    friend class AudioSource;
    friend class AudioListener;
    friend class AudioClips;

    struct Voice {
        Ref<AudioSource> owner;
        Ref<AudioClip> clip;
        float volumeScale = 1;
        uint64_t serial = 0;  // start order; the oldest is stolen first
        bool active = false;
        bool oneShot = false;
        bool paused = false;
    };
    struct ListenerPose;

    // For AudioSource.
    void Play(AudioSource& source, AudioClip& clip, bool oneShot, float volumeScale);
    void Stop(const AudioSource& source);
    void SetPaused(const AudioSource& source, bool paused);
    bool IsPlaying(const AudioSource& source) const;
    float TimeOf(const AudioSource& source) const;
    void SetTimeOf(const AudioSource& source, float seconds);
    // For AudioListener.
    void AddListener(AudioListener& listener);
    void RemoveListener(const AudioListener& listener);

    int MainVoiceOf(const AudioSource& source) const;
    int AcquireVoice();
    void FreeVoice(int index);
    ListenerPose CurrentListener();
    VoiceSettings SettingsOf(int index, const ListenerPose& pose) const;
    void ApplyTo(int index, const ListenerPose& pose);
    // Hands the mixer the voices Play began, in the order they began. Called
    // before anything else asks the mixer anything, so the mixer sees the
    // same calls in the same order as if each had started at once, while a
    // generated clip gets until then (at the latest the frame's mix) to be made.
    void StartPending() const;
    void Deliver(const float* samples, int frames);

    // Clips by name, kept for AudioClips. Declared before the mixer so that
    // no clip dies while a voice might still read it.
    std::map<std::string, std::unique_ptr<AudioClip>, std::less<>> clips_;
    std::set<std::string, std::less<>> brokenClips_;

    std::unique_ptr<AudioMixer> mixer_;
    std::unique_ptr<SdlOutput> device_;
    bool usesOpenAl_ = false;
    std::array<Voice, kMaxVoices> voices_;
    struct PendingStart;
    mutable std::vector<PendingStart> pendingStarts_;  // room for every voice, reserved once
    uint64_t nextSerial_ = 1;
    std::vector<Ref<AudioListener>> listeners_;
    bool warnedNoListener_ = false;
    bool warnedTwoListeners_ = false;

    std::vector<float>* capture_ = nullptr;
    std::vector<float> block_;  // one render block, allocated once
    double frameCarry_ = 0;     // the part of a sample frame owed to the next frame
    double lastSquares_[kChannels] = {0, 0};
    int lastFrames_ = 0;
};

}  // namespace sq
