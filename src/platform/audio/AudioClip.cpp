/*
 * Builds clips from three sources: samples in memory, WAV bytes, or a generator that may run
 * later. Samples in memory and WAV data both go through Create, which has Prepare check and trim
 * them before Take stores them with their frame count and length. A deferred clip keeps its source
 * in source_ instead, and the first accessor to need its values runs Resolve, which passes the
 * generator's result to Take. A null source_ therefore means the values are final.
 */
#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/audio/GeneratedClip.h"
#include "platform/core/Debug.h"

namespace sq {

namespace {

// Beyond these a file is far more likely damaged than a real sound.
constexpr int kMinFrequency = 1000;
constexpr int kMaxFrequency = 384000;
constexpr int kMaxChannels = 2;

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

// Reads a little-endian value whatever the host's byte order. Each byte goes through uint8_t
// first, because a signed char of 0x80 or more would sign-extend and corrupt the result. Bytes
// 0x44 0xAC give 0xAC44, or 44100.
uint16_t U16(const char* p)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(p[0]) | (static_cast<uint8_t>(p[1]) << 8));
}

uint32_t U32(const char* p)
{
    // The upper half is widened before the shift, as shifting a promoted int by 16 could run into
    // its sign bit.
    return static_cast<uint32_t>(U16(p)) | (static_cast<uint32_t>(U16(p + 2)) << 16);
}

// Always returns false, so a bool reader can report and leave in one statement; the message is
// dropped when the caller passed no string.
bool Fail(std::string* error, std::string_view origin, const std::string& why)
{
    if (error) *error = std::string(origin) + ": " + why;
    return false;
}

struct WavFormat {
    uint16_t tag = 0;
    int channels = 0;
    int frequency = 0;
    int bits = 0;
    int blockAlign = 0;
};

// Fills `f` from a format chunk and accepts only what Decode can read. The caller must have
// checked that `size` bytes are present at `p`; the size checks here only decide which fields the
// chunk is long enough to hold.
bool ReadFormat(const char* p, uint32_t size, WavFormat& f, std::string_view origin, std::string* error)
{
    if (size < 16) return Fail(error, origin, "format chunk is " + std::to_string(size) + " bytes, needs 16");
    f.tag = U16(p);
    f.channels = U16(p + 2);
    // Capped before the cast, so a huge rate cannot turn negative; the range check below then
    // rejects it.
    f.frequency = static_cast<int>(std::min<uint32_t>(U32(p + 4), INT32_MAX));
    f.blockAlign = U16(p + 12);
    f.bits = U16(p + 14);
    if (f.tag == kFormatExtensible) {
        // The sub-format's first two bytes are the plain format tag it stands for.
        if (size < 40) return Fail(error, origin, "extensible format chunk is cut short");
        f.tag = U16(p + 24);
    }
    if (f.tag != kFormatPcm && f.tag != kFormatFloat) {
        return Fail(error, origin, "sample format " + std::to_string(f.tag) + " is not PCM or float");
    }
    if (f.tag == kFormatPcm && f.bits != 8 && f.bits != 16) {
        return Fail(error, origin, std::to_string(f.bits) + "-bit PCM is not supported (8 or 16 bits)");
    }
    if (f.tag == kFormatFloat && f.bits != 32) {
        return Fail(error, origin, std::to_string(f.bits) + "-bit float is not supported (32 bits)");
    }
    if (f.channels < 1 || f.channels > kMaxChannels) {
        return Fail(error, origin, std::to_string(f.channels) + " channels (mono or stereo only)");
    }
    if (f.frequency < kMinFrequency || f.frequency > kMaxFrequency) {
        return Fail(error, origin, "sample rate " + std::to_string(f.frequency) + " Hz is out of range");
    }
    // 16-bit stereo must give 2 * 16 / 8 = 4 bytes. Passing this check also means blockAlign is at
    // least 1, which ParseWav relies on when it divides by it.
    if (f.blockAlign != f.channels * f.bits / 8) {
        return Fail(error, origin,
                    "frame size " + std::to_string(f.blockAlign) + " does not match " +
                        std::to_string(f.channels) + " channels of " + std::to_string(f.bits) + " bits");
    }
    return true;
}

// Converts `count` single samples, not frames, so stereo passes twice its frame count. `out` must
// have room for all of them, and `f` must have passed ReadFormat, since the last branch takes
// anything else to be 8-bit. 16-bit values map -32768 to -1 and 32767 to just under 1.
void Decode(const char* p, size_t count, const WavFormat& f, float* out)
{
    if (f.tag == kFormatFloat) {
        for (size_t i = 0; i < count; ++i) {
            float v;
            // Copied bytewise because a chunk's body need not be aligned for a float.
            std::memcpy(&v, p + 4 * i, 4);
            // A NaN would poison every mix it enters; an infinity would deafen.
            out[i] = std::isfinite(v) ? v : 0.0f;
        }
    } else if (f.bits == 16) {
        for (size_t i = 0; i < count; ++i)
            out[i] = static_cast<int16_t>(U16(p + 2 * i)) / 32768.0f;
    } else {
        // 8-bit WAV is unsigned with its zero at 128.
        for (size_t i = 0; i < count; ++i)
            out[i] = (static_cast<uint8_t>(p[i]) - 128) / 128.0f;
    }
}

}  // namespace

std::string AudioClip::Prepare(std::vector<float>& samples, int channels, int frequency)
{
    if (channels < 1 || channels > kMaxChannels) return std::to_string(channels) + " channels (mono or stereo only)";
    if (frequency < kMinFrequency || frequency > kMaxFrequency)
        return "sample rate " + std::to_string(frequency) + " Hz is out of range";
    // Demands one whole frame, so the trim below can never leave the clip empty.
    if (samples.size() < static_cast<size_t>(channels)) return "no samples";
    // Five samples in stereo become four: 5 - 5 % 2.
    samples.resize(samples.size() - samples.size() % static_cast<size_t>(channels));
    for (float& v : samples) {
        if (!std::isfinite(v)) v = 0.0f;
    }
    return {};
}

std::unique_ptr<AudioClip> AudioClip::Create(std::string name, std::vector<float> samples, int channels,
                                             int frequency)
{
    // Prepare edits `samples` in place, so it has to run before they are moved into shared,
    // read-only storage.
    if (const std::string why = Prepare(samples, channels, frequency); !why.empty()) {
        Debug::LogError("AudioClip '" + name + "': " + why);
        return nullptr;
    }
    // The constructor is private, which rules out std::make_unique here.
    std::unique_ptr<AudioClip> clip(new AudioClip);
    clip->name = std::move(name);
    clip->Take(std::make_shared<const std::vector<float>>(std::move(samples)), channels, frequency);
    return clip;
}

std::unique_ptr<AudioClip> AudioClip::Create(std::string name, AudioSamples samples)
{
    return Create(std::move(name), std::move(samples.data), samples.channels, samples.frequency);
}

std::unique_ptr<AudioClip> AudioClip::Deferred(std::string name, std::shared_ptr<GeneratedClip> source)
{
    std::unique_ptr<AudioClip> clip(new AudioClip);
    clip->name = std::move(name);
    clip->source_ = std::move(source);
    // Without a source nothing would ever fill the clip in, so it becomes the silent frame at
    // once, with no error logged.
    if (!clip->source_) clip->Resolve();
    return clip;
}

bool AudioClip::ready() const
{
    return !source_ || source_->ready();
}

void AudioClip::Prefetch() const
{
    // Does nothing for a clip that is resolved or whose samples are already made.
    if (source_ && !source_->ready()) GeneratedClip::Schedule(source_, true);
}

// Const because the accessors trigger it through Ready; it writes only mutable members. It runs at
// most once per clip, since it clears source_, and it leaves valid values behind whether or not
// the generator succeeded.
void AudioClip::Resolve() const
{
    // The local pointer keeps the generated result alive while `made` refers into it, even if this
    // clip was its last owner.
    const std::shared_ptr<GeneratedClip> source = std::move(source_);
    source_.reset();
    if (source) {
        const GeneratedClip::Made& made = source->Get();
        if (made.data) {
            // Shares the generator's buffer rather than copying it, so several clips made from one
            // source use the same samples.
            Take(made.data, made.channels, made.frequency);
            return;
        }
        Debug::LogError("AudioClips: the generator of '" + name + "' made no clip (" + made.error + ")");
    }
    // One silent frame: whatever plays it plays nothing, and nothing divides by zero.
    Take(std::make_shared<const std::vector<float>>(1, 0.0f), 1, kMinFrequency);
}

// Derives the frame count and length from the data: 88200 floats in stereo at 44100 Hz are 44100
// frames, or 1 second. Both `channels` and `frequency` must be non-zero, as they are divisors.
void AudioClip::Take(std::shared_ptr<const std::vector<float>> data, int channels, int frequency) const
{
    channels_ = channels;
    frequency_ = frequency;
    samples_ = static_cast<int>(data->size() / static_cast<size_t>(channels));
    length_ = static_cast<float>(static_cast<double>(samples_) / frequency);
    // Moved last, because the frame count above still reads `data`.
    data_ = std::move(data);
}

// Walks the RIFF chunks, skipping unknown ones, and returns at the first data chunk, so anything
// after it is not read. The total size in the RIFF header is ignored; each chunk is checked
// against the bytes really there.
std::unique_ptr<AudioClip> AudioClip::ParseWav(std::string_view bytes, std::string_view origin,
                                               std::string* error)
{
    if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE") {
        Fail(error, origin, "not a RIFF WAVE file");
        return nullptr;
    }
    WavFormat format;
    bool haveFormat = false;
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::string_view id = bytes.substr(at, 4);
        const uint32_t size = U32(bytes.data() + at + 4);
        const size_t body = at + 8;
        // Compared with what remains instead of adding `size` to `body`, so a huge claimed size
        // cannot wrap. The loop condition keeps `body` within the buffer, so the subtraction
        // cannot wrap either.
        if (size > bytes.size() - body) {
            Fail(error, origin,
                 "'" + std::string(id) + "' chunk claims " + std::to_string(size) + " bytes, only " +
                     std::to_string(bytes.size() - body) + " remain (file cut short?)");
            return nullptr;
        }
        if (id == "fmt ") {
            if (!ReadFormat(bytes.data() + body, size, format, origin, error)) return nullptr;
            haveFormat = true;
        } else if (id == "data") {
            // Decoding needs the sample width and channel count, so the format must have been read
            // first.
            if (!haveFormat) {
                Fail(error, origin, "sample data comes before the format chunk");
                return nullptr;
            }
            if (size % static_cast<uint32_t>(format.blockAlign) != 0) {
                Fail(error, origin,
                     "sample data of " + std::to_string(size) + " bytes is not a whole number of " +
                         std::to_string(format.blockAlign) + "-byte frames");
                return nullptr;
            }
            // Counts samples across all channels: 400 bytes of 16-bit stereo are 200 samples, or
            // 100 frames.
            const size_t count = size / static_cast<size_t>(format.bits / 8);
            if (count == 0) {
                Fail(error, origin, "holds no samples");
                return nullptr;
            }
            std::vector<float> samples(count);
            Decode(bytes.data() + body, count, format, samples.data());
            std::string name(origin);
            // The clip is named after the file alone: "sfx/hit.wav" becomes "hit". A file called
            // just ".wav" keeps its name, so the result is not empty.
            if (size_t slash = name.find_last_of('/'); slash != std::string::npos) name.erase(0, slash + 1);
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".wav") == 0)
                name.resize(name.size() - 4);
            // ReadFormat applied the same limits as Prepare and the count is whole frames, so
            // Create has no reason to refuse these values.
            return Create(std::move(name), std::move(samples), format.channels, format.frequency);
        }
        // Chunks are padded to an even length.
        at = body + size + (size & 1u);
    }
    Fail(error, origin, haveFormat ? "has no sample data chunk" : "has no format chunk");
    return nullptr;
}

std::unique_ptr<AudioClip> AudioClip::LoadWav(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Debug::LogError("AudioClip: cannot open " + path);
        return nullptr;
    }
    // The extra parentheses around the first iterator stop this line from being parsed as a
    // function declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    auto clip = ParseWav(bytes, path, &error);
    if (!clip) Debug::LogError("AudioClip: " + error);
    return clip;
}

}  // namespace sq
