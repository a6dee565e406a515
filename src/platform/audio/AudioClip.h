#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Asset.h"

namespace sq {

// A sound asset: interleaved PCM float samples in [-1, 1] at one rate. Clips
// are immutable once made, so every voice playing one reads the same data.
// Game code holds them as `Ref<AudioClip>`; AudioClips keeps the named ones.
class AudioClip : public Asset {
public:
    // Samples interleaved by channel (1 mono, 2 stereo); a trailing partial
    // frame is dropped. Null, with an error logged, when the values cannot make
    // a clip (no samples, a channel count other than 1 or 2, a bad rate).
    static std::unique_ptr<AudioClip> Create(std::string name, std::vector<float> samples, int channels,
                                             int frequency);

    // Reads a RIFF WAVE file of 8- or 16-bit PCM or 32-bit float samples. Null,
    // with an error that names the file and what is wrong with it, when the
    // file is missing, cut short or not a sound this engine plays.
    static std::unique_ptr<AudioClip> LoadWav(const std::string& path);
    // The same from bytes already in memory; `origin` names them in the error.
    static std::unique_ptr<AudioClip> ParseWav(std::string_view bytes, std::string_view origin,
                                               std::string* error);

    int channels() const { return channels_; }
    int frequency() const { return frequency_; }              // sample frames per second
    int samples() const { return samples_; }                  // sample frames (one per channel each)
    float length() const { return length_; }                  // seconds
    const std::vector<float>& data() const { return data_; }  // interleaved, samples() * channels()

private:
    AudioClip() = default;

    std::vector<float> data_;
    int channels_ = 1;
    int frequency_ = 0;
    int samples_ = 0;
    float length_ = 0;
};

}  // namespace sq
