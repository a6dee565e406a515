#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioSamples.h"

namespace sq {
class AudioClip;
}

// Building blocks for the game's synthesised sounds: a mono buffer at the
// engine's rate that voices are added into, a few filters and a finishing
// step that normalises, fades and makes the clip. Everything is
// deterministic: noise comes from a seeded generator, never from a clock.
//
//   synth::Buffer b(0.5f);
//   synth::AddTone(b, {.start = 0, .length = 0.4f, .freq = 440, .amp = 0.5f,
//                      .env = {.attack = 0.005f, .decay = 0.3f}});
//   sq::AudioSamples beep = synth::Finish(b);
namespace sq::synth {

constexpr int kRate = 48000;  // samples per second

// Mono samples. A looping buffer wraps every write around its end, so a note
// that rings past the end sounds at the start and the loop has no seam.
// Voices are rendered when the buffer is next read, several at once on the
// clip workers, and summed in the order they were added: the same samples
// however many threads there are.
class Buffer {
public:
    explicit Buffer(float seconds, bool looping = false);

    bool loop() const { return loop_; }
    int64_t size() const { return static_cast<int64_t>(samples_.size()); }
    float seconds() const { return static_cast<float>(samples_.size()) / kRate; }
    // Every voice added so far, mixed in.
    std::vector<float>& samples();
    // Adds v at sample i (wrapped when looping, dropped past the end otherwise).
    void Add(int64_t i, float v);
    // Adds a voice of `count` samples from sample `first`: `render` fills
    // them, later, on any thread, from nothing but what it captured.
    void AddVoice(int64_t first, int64_t count, std::function<void(float*)> render);

private:
    struct Voice {
        int64_t first;
        int64_t count;
        std::function<void(float*)> render;
    };
    void Mix();

    std::vector<float> samples_;
    bool loop_ = false;
    std::vector<Voice> voices_;
    int64_t queued_ = 0;  // samples the queued voices will render
};

// Deterministic white noise in -1..1 (xorshift).
class Noise {
public:
    explicit Noise(uint32_t seed) : state_(seed ? seed : 0x9E3779B9u) {}
    float Next();

private:
    uint32_t state_;
};

// Attack (linear rise), hold, then exponential decay to about -60 dB over
// `decay` seconds; `release` fades the last part linearly to zero.
struct Envelope {
    float attack = 0.005f;  // seconds
    float hold = 0;         // seconds at full level
    float decay = 0.2f;     // seconds to about -60 dB; 0: stays at full level
    // Level at `t` seconds into a voice of `length` seconds (0..1).
    float At(float t, float length) const;
};

enum class Wave { Sine, Triangle, Saw, Square };

// A pitched voice. The pitch glides exponentially from freq to freqEnd (0:
// no glide). vibrato adds a slow pitch wobble (depth in semitones).
struct Tone {
    float start = 0;   // seconds into the buffer
    float length = 1;  // seconds
    float freq = 440;  // Hz
    float freqEnd = 0;
    float amp = 0.5f;
    Wave wave = Wave::Sine;
    Envelope env;
    float vibratoHz = 0;
    float vibratoDepth = 0;  // semitones
};
void AddTone(Buffer& b, const Tone& t);

// A bell: inharmonic partials (ratios to `freq`), each decaying faster the
// higher it is.
struct Bell {
    float start = 0;
    float freq = 880;
    float amp = 0.4f;
    float decay = 1.0f;  // seconds of the fundamental to about -60 dB
    std::vector<float> ratios = {1.0f, 2.76f, 5.40f, 8.93f};
};
void AddBell(Buffer& b, const Bell& bell);

// A plucked string (Karplus-Strong): a burst of noise in a delay line tuned
// to `freq`, averaged each pass so the tone darkens as it dies away.
struct Pluck {
    float start = 0;
    float freq = 220;
    float amp = 0.4f;
    float length = 1.5f;       // seconds rendered
    float brightness = 0.5f;   // 0 dull .. 1 bright
    float sustain = 0.996f;    // loss per pass (closer to 1 rings longer)
    uint32_t seed = 1;
};
void AddPluck(Buffer& b, const Pluck& p);

// Filtered noise: band-limited between `low` and `high` Hz (0 leaves that
// side open), shaped by env. cutoffEnd sweeps the low-pass from `high` to it.
struct NoiseBurst {
    float start = 0;
    float length = 0.2f;
    float amp = 0.5f;
    float low = 0;     // high-pass corner, Hz
    float high = 0;    // low-pass corner, Hz
    float highEnd = 0; // low-pass corner at the end (0: fixed)
    float resonance = 0.707f;  // Q of both filters
    Envelope env;
    uint32_t seed = 1;
};
void AddNoise(Buffer& b, const NoiseBurst& n);

// Second-order filters (RBJ cookbook) over a whole buffer, in place.
enum class FilterKind { LowPass, HighPass, BandPass };
void Filter(Buffer& b, FilterKind kind, float freq, float q = 0.707f);

// Normalises to `peakDb` (below full scale), fades the ends by `fadeSeconds`
// unless the buffer loops, and gives the mono samples at kRate.
AudioSamples Finish(Buffer& b, float peakDb = -1.5f, float fadeSeconds = 0.005f);

// Loudness figures of a clip, as a sound check reads them.
struct Stats {
    float seconds = 0;
    float peakDb = -200;  // dBFS of the largest sample
    float rmsDb = -200;   // dBFS of the root mean square
    float centroidHz = 0; // spectral centroid of the loudest 2048 samples, if asked for
};
Stats Measure(const AudioClip& clip, bool spectrum = false);

// The clip as a 16-bit PCM RIFF WAVE file.
std::string WavBytes(const AudioClip& clip);

// The frequency of a note: MIDI number (69 = A4 = 440 Hz).
float Midi(float note);

}  // namespace sq::synth
