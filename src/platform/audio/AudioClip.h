#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioSamples.h"
#include "platform/core/Asset.h"

namespace sq {

// A sound asset: interleaved PCM float samples in [-1, 1] at one rate. Clips
// are immutable once made, so every voice playing one reads the same data.
// Game code holds them as `Ref<AudioClip>`; AudioClips keeps the named ones.
class GeneratedClip;

class AudioClip : public Asset {
public:
    // Samples interleaved by channel (1 mono, 2 stereo); a trailing partial
    // frame is dropped. Null, with an error logged, when the values cannot make
    // a clip (no samples, a channel count other than 1 or 2, a bad rate).
    static std::unique_ptr<AudioClip> Create(std::string name, std::vector<float> samples, int channels,
                                             int frequency);
    static std::unique_ptr<AudioClip> Create(std::string name, AudioSamples samples);

    // A clip whose samples `source` makes, perhaps on another thread: the
    // object exists at once (so references and identifiers are as for any
    // clip); the first read of its samples, length or format waits for them.
    // A generator that fails gives one silent sample and logs why, then.
    static std::unique_ptr<AudioClip> Deferred(std::string name, std::shared_ptr<GeneratedClip> source);

    // Drops a trailing partial frame and zeroes samples that are not finite.
    // Empty when the values can make a clip, else what is wrong with them.
    static std::string Prepare(std::vector<float>& samples, int channels, int frequency);

    // Reads a RIFF WAVE file of 8- or 16-bit PCM or 32-bit float samples. Null,
    // with an error that names the file and what is wrong with it, when the
    // file is missing, cut short or not a sound this engine plays.
    static std::unique_ptr<AudioClip> LoadWav(const std::string& path);
    // The same from bytes already in memory; `origin` names them in the error.
    static std::unique_ptr<AudioClip> ParseWav(std::string_view bytes, std::string_view origin,
                                               std::string* error);

    int channels() const { return Ready().channels_; }
    int frequency() const { return Ready().frequency_; }      // sample frames per second
    int samples() const { return Ready().samples_; }          // sample frames (one per channel each)
    float length() const { return Ready().length_; }          // seconds
    const std::vector<float>& data() const { return *Ready().data_; }  // interleaved, samples() * channels()
    // False while a deferred clip's samples are still being made. It follows
    // thread timing: for scheduling and checks only, never for game logic.
    bool ready() const;
    // Asks for a deferred clip's samples ahead of the others (it is about to play).
    void Prefetch() const;

private:
    AudioClip() = default;

    const AudioClip& Ready() const
    {
        if (source_) Resolve();
        return *this;
    }
    void Resolve() const;
    void Take(std::shared_ptr<const std::vector<float>> data, int channels, int frequency) const;

    // Mutable: a deferred clip fills them in on its first read.
    mutable std::shared_ptr<const std::vector<float>> data_;
    mutable std::shared_ptr<GeneratedClip> source_;
    mutable int channels_ = 1;
    mutable int frequency_ = 0;
    mutable int samples_ = 0;
    mutable float length_ = 0;
};

}  // namespace sq
