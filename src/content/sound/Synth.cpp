/*
 * Turns descriptions of tones, bells, plucks and noise bursts into samples, and finished clips
 * into measurements or WAV bytes. The Add functions for voices only queue a closure on the Buffer.
 * Reading the samples, writing one directly, or queueing too much triggers Mix, which renders the
 * queue on the clip workers and sums it in order. Filter and Finish read the samples, so they act
 * on the voices queued before them and not on later ones. Finish moves the samples out, which
 * makes it the last call on a buffer.
 */
#include "content/sound/Synth.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioClip.h"
#include "platform/audio/ClipWorkers.h"

namespace sq::synth {

namespace {
constexpr float kTwoPi = 6.28318530718f;
constexpr float kDecayRate = 6.9078f;  // ln(1000): -60 dB after one decay time

// One biquad section, direct form I.
struct Biquad {
    // The default coefficients pass the input through unchanged.
    float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    float x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    // Computes coefficients only and leaves the delayed samples alone, so a running filter can be
    // retuned mid-sound without a jump from cleared state. The corner is held to 10 to 21600 Hz,
    // short of half the sample rate, and q to at least 0.05, which keeps the division finite.
    void Set(FilterKind kind, float freq, float q)
    {
        freq = std::clamp(freq, 10.0f, kRate * 0.45f);
        const float w = kTwoPi * freq / kRate;
        const float cw = std::cos(w), alpha = std::sin(w) / (2 * std::max(q, 0.05f));
        float n0 = 0, n1 = 0, n2 = 0;
        switch (kind) {
        case FilterKind::LowPass:
            // The three terms sum to 2 * (1 - cw), which matches the denominator at 0 Hz, so the
            // lowest frequencies pass at gain 1. In the high-pass case they sum to zero and a
            // constant offset is removed.
            n0 = (1 - cw) / 2, n1 = 1 - cw, n2 = (1 - cw) / 2;
            break;
        case FilterKind::HighPass:
            n0 = (1 + cw) / 2, n1 = -(1 + cw), n2 = (1 + cw) / 2;
            break;
        case FilterKind::BandPass:
            n0 = alpha, n1 = 0, n2 = -alpha;
            break;
        }
        // Dividing by d0 makes the leading feedback coefficient 1, so Step does not need to store
        // or apply it.
        const float d0 = 1 + alpha;
        b0 = n0 / d0, b1 = n1 / d0, b2 = n2 / d0;
        a1 = -2 * cw / d0, a2 = (1 - alpha) / d0;
    }
    float Step(float x)
    {
        const float y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        // Older values must move first: x2 takes x1 before x1 takes the new input, and likewise
        // for y.
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        return y;
    }
};

// Phase is counted in cycles and only its fraction matters, so it may grow without limit. The
// triangle starts at its peak of 1 and the saw at -1, so with those waves the envelope's attack is
// what makes the start smooth.
float Oscillator(Wave wave, float phase)
{
    const float p = phase - std::floor(phase);
    switch (wave) {
    case Wave::Sine:
        return std::sin(kTwoPi * p);
    case Wave::Triangle:
        return 4 * std::abs(p - 0.5f) - 1;
    case Wave::Saw:
        return 2 * p - 1;
    case Wave::Square:
        return p < 0.5f ? 1.0f : -1.0f;
    }
    return 0;
}

// Rounds to the nearest sample: 0.0003 s is 14.4 samples and gives 14.
int64_t SampleAt(float seconds)
{
    return static_cast<int64_t>(std::lround(seconds * kRate));
}
}  // namespace

// Holds at least one sample even for zero or negative seconds, because the wrapping code takes
// remainders by the size.
Buffer::Buffer(float seconds, bool looping)
    : samples_(static_cast<size_t>(std::max<int64_t>(1, SampleAt(seconds))), 0.0f), loop_(looping)
{
}

std::vector<float>& Buffer::samples()
{
    Mix();
    return samples_;
}

// Mixes the queue first, so the value is added after the voices queued before it and the order of
// float sums stays fixed.
void Buffer::Add(int64_t i, float v)
{
    Mix();
    const auto n = static_cast<int64_t>(samples_.size());
    if (loop_) {
        // The remainder keeps the sign of i, hence the correction: with n = 100, i = -1 becomes
        // 99.
        i %= n;
        if (i < 0) i += n;
    } else if (i < 0 || i >= n) {
        return;
    }
    samples_[static_cast<size_t>(i)] += v;
}

// Since `render` runs later and possibly on another thread, it must own what it uses. The limit is
// checked after queueing, so one long voice may exceed it and is then mixed at once.
void Buffer::AddVoice(int64_t first, int64_t count, std::function<void(float*)> render)
{
    if (count <= 0) return;
    voices_.push_back({first, count, std::move(render)});
    queued_ += count;
    // Bounds the scratch memory of one mix (about 8 MB).
    if (queued_ > (int64_t{1} << 21)) Mix();
}

void Buffer::Mix()
{
    if (voices_.empty()) return;
    // Sized up front and never resized while workers run: each job writes only its own entry, so
    // no lock is needed. The inner resize zero-fills, so samples a voice leaves unwritten are
    // silent.
    std::vector<std::vector<float>> rendered(voices_.size());
    const bool complete = ClipWorkers::ForEach(voices_.size(), [&](size_t k) {
        rendered[k].resize(static_cast<size_t>(voices_[k].count));
        voices_[k].render(rendered[k].data());
    });
    if (!complete) {
        // The process is ending: the sound is abandoned, nobody will play it.
        voices_.clear();
        queued_ = 0;
        return;
    }
    // In the order the voices were added, so every sample sums the same way.
    const auto n = static_cast<int64_t>(samples_.size());
    for (size_t k = 0; k < voices_.size(); ++k) {
        const float* v = rendered[k].data();
        const int64_t count = voices_[k].count;
        if (loop_) {
            int64_t at = voices_[k].first % n;
            if (at < 0) at += n;
            // A voice longer than the loop goes round more than once and adds onto itself.
            for (int64_t i = 0; i < count; ++i) {
                samples_[static_cast<size_t>(at)] += v[i];
                if (++at == n) at = 0;
            }
        } else {
            const int64_t first = voices_[k].first;
            // Clips the voice to the buffer. With first = -10, count = 100 and n = 50, i runs from
            // 10 to 59 and fills samples 0 to 49. A voice wholly outside gives an empty range.
            const int64_t from = std::max<int64_t>(0, -first);
            const int64_t to = std::min(count, n - first);
            for (int64_t i = from; i < to; ++i)
                samples_[static_cast<size_t>(first + i)] += v[i];
        }
    }
    voices_.clear();
    queued_ = 0;
}

// Xorshift never reaches zero from a non-zero state, but would stay at zero for good; the
// constructor replaces a zero seed for that reason. Dividing by 2^31 and subtracting 1 maps the
// 32-bit state to -1..1.
float Noise::Next()
{
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_) / 2147483648.0f - 1.0f;
}

// With attack 0.1, hold 0.2 and decay 0.5, the level at 0.55 s is exp(-6.9078 * 0.25 / 0.5), about
// 0.032 or -30 dB, if the voice is long enough. The length cuts the shape off wherever it is, even
// during the attack. The guards on attack and decay also avoid dividing by zero.
float Envelope::At(float t, float length) const
{
    if (t < 0 || t > length) return 0;
    float level = 1;
    if (attack > 0 && t < attack) {
        level = t / attack;
    } else if (decay > 0 && t > attack + hold) {
        level = std::exp(-kDecayRate * (t - attack - hold) / decay);
    }
    // The last 5 ms (or less on short voices) go to zero: no click at the end.
    const float release = std::min(0.005f, length * 0.25f);
    if (t > length - release) level *= (length - t) / release;
    return level;
}

void AddTone(Buffer& b, const Tone& t)
{
    const int64_t count = SampleAt(t.length);
    // The description is captured by copy, since the caller's Tone is usually a temporary that is
    // gone when this runs.
    b.AddVoice(SampleAt(t.start), count, [t, count](float* out) {
        const float glide = t.freqEnd > 0 ? std::log(t.freqEnd / t.freq) : 0.0f;
        // exp(0) is exactly 1: a tone without a glide skips it and sounds the same.
        const bool glides = glide != 0.0f;
        const float vibratoRate = kTwoPi * t.vibratoHz;
        // Semitones become octaves, the unit exp2 expects.
        const float vibratoScale = t.vibratoDepth / 12;
        // Phase is summed step by step, so the wave stays continuous while the pitch changes.
        // Double keeps rounding errors from piling up over many small steps.
        double phase = 0;
        for (int64_t i = 0; i < count; ++i) {
            const float s = static_cast<float>(i) / kRate;
            float f = glides ? t.freq * std::exp(glide * s / t.length) : t.freq;
            if (t.vibratoDepth > 0) f *= std::exp2(vibratoScale * std::sin(vibratoRate * s));
            phase += f / kRate;
            out[i] = t.amp * t.env.At(s, t.length) * Oscillator(t.wave, static_cast<float>(phase));
        }
    });
}

void AddBell(Buffer& b, const Bell& bell)
{
    // Partials weaken by position, not by ratio: 1, 0.56, 0.38, 0.29 of the bell's amplitude.
    // Ratios should therefore be listed from low to high.
    for (size_t k = 0; k < bell.ratios.size(); ++k) {
        const float ratio = bell.ratios[k];
        Tone partial;
        partial.start = bell.start;
        partial.freq = bell.freq * ratio;
        partial.amp = bell.amp / (1.0f + static_cast<float>(k) * 0.8f);
        // A partial at four times the pitch dies in half the time.
        partial.env = {.attack = 0.002f, .hold = 0, .decay = bell.decay / std::sqrt(ratio)};
        // Rendering stops about 1.2 decay times in, past the -60 dB point, which saves work on the
        // short high partials.
        partial.length = std::min(bell.decay / std::sqrt(ratio) * 1.2f + 0.01f, bell.decay * 1.2f);
        AddTone(b, partial);
    }
}

void AddPluck(Buffer& b, const Pluck& p)
{
    const int64_t count = SampleAt(p.length);
    b.AddVoice(SampleAt(p.start), count, [p, count](float* out) {
        // The delay line has a whole number of samples, so pitch is approximate: 220 Hz needs
        // 218.18 and gets 218. The minimum of 2 keeps `next` distinct from `at`.
        const int period = std::max(2, static_cast<int>(std::lround(kRate / p.freq)));
        std::vector<float> line(static_cast<size_t>(period));
        Noise noise(p.seed);
        // A softer excitation for a darker string: the noise is pre-smoothed.
        float smooth = 0;
        for (float& v : line) {
            // Brightness 1 gives a factor of 1 and leaves the noise as it is; 0 gives 0.2, the
            // heaviest smoothing.
            smooth += (noise.Next() - smooth) * (0.2f + 0.8f * p.brightness);
            v = smooth;
        }
        size_t at = 0;
        for (int64_t i = 0; i < count; ++i) {
            const size_t next = at + 1 == line.size() ? 0 : at + 1;
            const float sample = line[at];
            // The output was read above, before this overwrites the slot for the next pass.
            line[at] = p.sustain * 0.5f * (line[at] + line[next]);
            at = next;
            const float s = static_cast<float>(i) / kRate;
            // A pluck has no envelope, so this 10 ms ramp is what prevents a click where rendering
            // stops.
            const float tail = s > p.length - 0.01f ? (p.length - s) / 0.01f : 1.0f;
            out[i] = p.amp * sample * tail;
        }
    });
}

void AddNoise(Buffer& b, const NoiseBurst& n)
{
    const int64_t count = SampleAt(n.length);
    b.AddVoice(SampleAt(n.start), count, [n, count](float* out) {
        Noise noise(n.seed);
        // Both filters belong to this voice alone, so voices can render in parallel. In series
        // they leave the band between the two corners.
        Biquad hp, lp;
        if (n.low > 0) hp.Set(FilterKind::HighPass, n.low, n.resonance);
        if (n.high > 0) lp.Set(FilterKind::LowPass, n.high, n.resonance);
        for (int64_t i = 0; i < count; ++i) {
            const float s = static_cast<float>(i) / kRate;
            // The sweep is retuned every 32 samples: smooth enough to hear, cheap to run.
            if (n.high > 0 && n.highEnd > 0 && i % 32 == 0) {
                lp.Set(FilterKind::LowPass, n.high * std::pow(n.highEnd / n.high, s / n.length), n.resonance);
            }
            float v = noise.Next();
            if (n.low > 0) v = hp.Step(v);
            if (n.high > 0) v = lp.Step(v);
            // The envelope comes after the filters, so their ringing cannot smear the attack or
            // outlast the release.
            out[i] = n.amp * n.env.At(s, n.length) * v;
        }
    });
}

void Filter(Buffer& b, FilterKind kind, float freq, float q)
{
    Biquad f;
    f.Set(kind, freq, q);
    std::vector<float>& samples = b.samples();
    if (b.loop()) {
        // Run once over the loop to settle the filter's state as it would be
        // coming round from the end, so the seam filters like any other sample.
        for (float v : samples) f.Step(v);
    }
    for (float& v : samples) v = f.Step(v);
}

// Scales first and fades second, so a peak inside a fade can end up below `peakDb`. The default
// -1.5 dB is a peak of about 0.84. A silent buffer skips the scaling, which would divide by zero.
AudioSamples Finish(Buffer& b, float peakDb, float fadeSeconds)
{
    std::vector<float>& samples = b.samples();
    float peak = 0;
    for (float v : samples) peak = std::max(peak, std::abs(v));
    if (peak > 0) {
        const float gain = std::pow(10.0f, peakDb / 20) / peak;
        for (float& v : samples) v *= gain;
    }
    if (!b.loop()) {
        // Capping the fade at half the length keeps the two ramps from overlapping. At i = 0 the
        // gain is 0, so the first and last samples become exactly zero.
        const size_t fade = std::min(samples.size() / 2, static_cast<size_t>(SampleAt(fadeSeconds)));
        for (size_t i = 0; i < fade; ++i) {
            const float g = static_cast<float>(i) / static_cast<float>(fade);
            samples[i] *= g;
            samples[samples.size() - 1 - i] *= g;
        }
    }
    return {std::move(samples), 1, kRate};
}

// Peak and RMS cover the samples of all channels together. Silence reads -200 dB in place of minus
// infinity.
Stats Measure(const AudioClip& clip, bool spectrum)
{
    Stats st;
    const std::vector<float>& d = clip.data();
    st.seconds = clip.length();
    if (d.empty()) return st;
    double squares = 0;
    float peak = 0;
    for (float v : d) {
        squares += static_cast<double>(v) * v;
        peak = std::max(peak, std::abs(v));
    }
    const auto toDb = [](double x) { return x > 0 ? static_cast<float>(20 * std::log10(x)) : -200.0f; };
    st.peakDb = toDb(peak);
    st.rmsDb = toDb(std::sqrt(squares / static_cast<double>(d.size())));
    if (!spectrum) return st;

    // The centroid of the loudest window (mono mix), by a plain DFT over half
    // the bins: slow, but only checks and tools call it.
    const size_t channels = static_cast<size_t>(clip.channels());
    const size_t frames = d.size() / channels;
    const size_t window = std::min<size_t>(2048, frames);
    size_t best = 0;
    // Starting below zero lets the first window win even in silence; on a tie the earlier window
    // stays.
    double bestEnergy = -1;
    for (size_t at = 0; at + window <= frames; at += window / 2) {
        double e = 0;
        for (size_t i = 0; i < window; ++i) e += std::abs(d[(at + i) * channels]);
        if (e > bestEnergy) bestEnergy = e, best = at;
    }
    double weighted = 0, total = 0;
    // Starts at 1 to leave out the constant offset and takes every fourth bin to save time.
    for (size_t k = 1; k < window / 2; k += 4) {
        double re = 0, im = 0;
        for (size_t i = 0; i < window; ++i) {
            const double a = kTwoPi * static_cast<double>(k * i) / static_cast<double>(window);
            const double hann = 0.5 - 0.5 * std::cos(kTwoPi * static_cast<double>(i) / static_cast<double>(window));
            const double v = d[(best + i) * channels] * hann;
            re += v * std::cos(a);
            im -= v * std::sin(a);
        }
        const double mag = std::sqrt(re * re + im * im);
        // Bin k stands for k * rate / window Hz: at 48 kHz and 2048 samples, bin 85 is about 1992
        // Hz.
        weighted += mag * static_cast<double>(k) * clip.frequency() / static_cast<double>(window);
        total += mag;
    }
    st.centroidHz = total > 0 ? static_cast<float>(weighted / total) : 0.0f;
    return st;
}

std::string WavBytes(const AudioClip& clip)
{
    const std::vector<float>& d = clip.data();
    const auto dataBytes = static_cast<uint32_t>(d.size() * 2);
    std::string out;
    out.reserve(44 + dataBytes);
    // Bytes are shifted out lowest first, as WAV requires, whatever the byte order of the machine.
    const auto u32 = [&out](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    const auto u16 = [&out](uint32_t v) {
        out.push_back(static_cast<char>(v & 0xFF));
        out.push_back(static_cast<char>((v >> 8) & 0xFF));
    };
    const auto channels = static_cast<uint32_t>(clip.channels());
    const auto rate = static_cast<uint32_t>(clip.frequency());
    out += "RIFF";
    // The RIFF size leaves out its own eight leading bytes: 44 of header less 8 is 36.
    u32(36 + dataBytes);
    out += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(channels);
    u32(rate);
    u32(rate * channels * 2);
    u16(channels * 2);
    u16(16);
    out += "data";
    u32(dataBytes);
    for (float v : d) {
        // Clamping must precede the conversion, as a value beyond full scale would not fit 16
        // bits. Full scale maps to 32767 and -32767.
        const auto s = static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
        u16(static_cast<uint16_t>(s));
    }
    return out;
}

// Twelve notes double the frequency, so 81 gives 880 Hz. Fractions are valid and serve for
// detuning.
float Midi(float note)
{
    return 440.0f * std::exp2((note - 69.0f) / 12.0f);
}

}  // namespace sq::synth
