#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/Mathf.h"
#include "platform/core/Ref.h"

namespace sq {

namespace {

class InternalMixer final : public AudioMixer {
public:
    InternalMixer(int voices, int sampleRate)
        : voices_(static_cast<size_t>(voices)),
          rate_(sampleRate),
          fadeFrames_(std::max(1, static_cast<int>(sampleRate * kFadeSeconds)))
    {
        tails_.reserve(voices_.size());
    }

    const char* name() const override { return "internal mixer"; }

    void Start(int voice, const AudioClip& clip, const VoiceSettings& settings) override
    {
        Voice& v = voices_[static_cast<size_t>(voice)];
        // A stolen voice fades out beside the new sound instead of stopping dead.
        Retire(v);
        v = Voice{};
        v.clip = Ref<AudioClip>(const_cast<AudioClip&>(clip));
        v.data = clip.data().data();
        v.frames = clip.samples();
        v.channels = clip.channels();
        v.clipRate = clip.frequency();
        v.playing = true;
        Apply(voice, settings);
        // A fresh voice starts at its target gain; only later changes glide.
        v.gain[0] = v.target[0];
        v.gain[1] = v.target[1];
    }

    void Apply(int voice, const VoiceSettings& s) override
    {
        Voice& v = voices_[static_cast<size_t>(voice)];
        v.step = static_cast<double>(s.pitch) * v.clipRate / rate_;
        v.loop = s.loop;
        v.spatial = s.spatial;
        float left = s.gain;
        float right = s.gain;
        if (s.spatial) {
            const float d = Mathf::Clamp(s.distance, s.minDistance, s.maxDistance);
            const float attenuation = s.minDistance / (s.minDistance + s.rolloff * (d - s.minDistance));
            // Constant power: a centred sound is as loud as one panned hard to a side.
            const float angle = (Mathf::Clamp(s.direction.x, -1.0f, 1.0f) + 1.0f) * (Mathf::PI * 0.25f);
            left *= attenuation * std::cos(angle);
            right *= attenuation * std::sin(angle);
        } else if (v.channels == 1) {
            left *= kCentre;
            right *= kCentre;
        }
        v.target[0] = left;
        v.target[1] = right;
    }

    void Stop(int voice) override
    {
        Voice& v = voices_[static_cast<size_t>(voice)];
        Retire(v);
        v = Voice{};
    }
    void SetPaused(int voice, bool paused) override { voices_[static_cast<size_t>(voice)].paused = paused; }
    bool Finished(int voice) const override { return !voices_[static_cast<size_t>(voice)].playing; }

    double Position(int voice) const override
    {
        const Voice& v = voices_[static_cast<size_t>(voice)];
        return v.clipRate > 0 ? v.position / v.clipRate : 0.0;
    }

    void Seek(int voice, double seconds) override
    {
        Voice& v = voices_[static_cast<size_t>(voice)];
        v.position = std::clamp(seconds * v.clipRate, 0.0, std::max(0.0, v.frames - 1.0));
    }

    void SetListenerGain(float gain) override { listenerGain_ = gain; }

    void Render(float* out, int frames) override
    {
        std::fill(out, out + static_cast<size_t>(frames) * kChannels, 0.0f);
        for (Voice& v : voices_) {
            if (v.playing && !v.paused) Mix(v, out, frames, renderedListenerGain_);
        }
        for (Voice& t : tails_) {
            if (!t.clip) {
                t.playing = false;
                continue;
            }
            // The rest of the fade, or this block: the gain falls linearly to zero.
            const int n = std::min(frames, t.fadeLeft);
            const float keep = static_cast<float>(t.fadeLeft - n) / static_cast<float>(t.fadeLeft);
            t.target[0] = t.gain[0] * keep;
            t.target[1] = t.gain[1] * keep;
            Mix(t, out, n, renderedListenerGain_);
            t.fadeLeft -= n;
        }
        std::erase_if(tails_, [](const Voice& t) { return t.fadeLeft <= 0 || !t.playing; });
        renderedListenerGain_ = listenerGain_;
    }

private:
    static constexpr float kCentre = 0.70710678f;
    // How long a stopped or stolen voice takes to fall silent.
    static constexpr float kFadeSeconds = 0.005f;

    struct Voice {
        const float* data = nullptr;
        int frames = 0;
        int channels = 0;
        int clipRate = 0;
        double position = 0;  // in clip frames
        double step = 1;      // clip frames per output frame
        float gain[2] = {0, 0};
        float target[2] = {0, 0};
        bool loop = false;
        bool spatial = false;
        bool playing = false;
        bool paused = false;
        int fadeLeft = 0;  // a fading tail: output frames until silent
        Ref<AudioClip> clip;  // a tail whose clip is gone falls silent at once
    };

    // Keeps what a sounding voice plays as a tail that fades out; with every
    // tail in use the quietest-to-be (the one nearest its end) makes room.
    void Retire(const Voice& v)
    {
        if (!v.playing || v.paused || !v.clip) return;
        if (tails_.size() == tails_.capacity()) {
            if (tails_.empty()) return;
            auto nearest = std::min_element(tails_.begin(), tails_.end(),
                                            [](const Voice& a, const Voice& b) { return a.fadeLeft < b.fadeLeft; });
            tails_.erase(nearest);
        }
        Voice& t = tails_.emplace_back(v);
        // It fades from where its glide was heading.
        t.gain[0] = v.target[0];
        t.gain[1] = v.target[1];
        t.fadeLeft = fadeFrames_;
    }

    // Linear interpolation between neighbouring frames; past the last frame a
    // looping voice reads from the start, any other reads silence.
    static float Sample(const float* data, int frames, int channels, bool loop, int frame, int channel)
    {
        if (frame >= frames) {
            if (!loop) return 0.0f;
            frame -= frames;
        }
        return data[static_cast<size_t>(frame) * channels + channel];
    }

    // `fromListener`: the listener's gain the last block ended on; the block
    // glides from it to the current one, so a volume change does not click.
    void Mix(Voice& v, float* out, int count, float fromListener) const
    {
        if (count <= 0) return;
        // Everything the loop reads sits in locals: `out` could alias the
        // voice's fields as far as the compiler knows, which would force a
        // reload of each of them on every sample.
        const float* data = v.data;
        const int frames = v.frames;
        const int channels = v.channels;
        const bool loop = v.loop;
        const bool downmix = v.spatial && channels == 2;
        const double step = v.step;
        double position = v.position;
        // Gain changes glide over the block, so a moving sound does not click.
        float gl = v.gain[0] * fromListener;
        float gr = v.gain[1] * fromListener;
        const float dl = (v.target[0] * listenerGain_ - gl) / count;
        const float dr = (v.target[1] * listenerGain_ - gr) / count;
        bool playing = true;
        for (int i = 0; i < count; ++i) {
            const int frame = static_cast<int>(position);
            const float t = static_cast<float>(position - frame);
            const float l0 = Sample(data, frames, channels, loop, frame, 0);
            float l = l0 + (Sample(data, frames, channels, loop, frame + 1, 0) - l0) * t;
            float r = l;
            if (channels == 2) {
                const float r0 = Sample(data, frames, channels, loop, frame, 1);
                r = r0 + (Sample(data, frames, channels, loop, frame + 1, 1) - r0) * t;
                if (downmix) l = r = 0.5f * (l + r);
            }
            gl += dl;
            gr += dr;
            out[2 * i] += l * gl;
            out[2 * i + 1] += r * gr;
            position += step;
            if (position >= frames) {
                if (!loop) {
                    playing = false;
                    break;
                }
                position = std::fmod(position, static_cast<double>(frames));
            }
        }
        v.position = position;
        v.playing = playing;
        v.gain[0] = v.target[0];
        v.gain[1] = v.target[1];
    }

    std::vector<Voice> voices_;
    std::vector<Voice> tails_;  // fading out; capacity fixed at one per voice
    int rate_;
    int fadeFrames_;
    float listenerGain_ = 1;
    float renderedListenerGain_ = 1;
};

}  // namespace

std::unique_ptr<AudioMixer> CreateInternalMixer(int voices, int sampleRate)
{
    return std::make_unique<InternalMixer>(voices, sampleRate);
}

}  // namespace sq
