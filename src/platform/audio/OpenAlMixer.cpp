#include "platform/audio/AudioMixer.h"

#if SQ_AUDIO_HAVE_OPENAL

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Ref.h"

namespace sq {

namespace {

class OpenAlMixer final : public AudioMixer {
public:
    ~OpenAlMixer() override
    {
        if (context_) {
            Bind();
            if (!sources_.empty()) {
                alSourceStopv(static_cast<ALsizei>(sources_.size()), sources_.data());
                for (ALuint s : sources_)
                    alSourcei(s, AL_BUFFER, 0);
                alDeleteSources(static_cast<ALsizei>(sources_.size()), sources_.data());
            }
            for (auto& [id, entry] : buffers_)
                alDeleteBuffers(1, &entry.buffer);
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context_);
        }
        if (device_) alcCloseDevice(device_);
    }

    bool Open(int voices, int sampleRate, std::string* why)
    {
        if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return Refuse(why, "no ALC_SOFT_loopback");
        auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
            alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        auto formatSupported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
            alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
        render_ =
            reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        if (!openLoopback || !formatSupported || !render_)
            return Refuse(why, "loopback entry points missing");

        device_ = openLoopback(nullptr);
        if (!device_) return Refuse(why, "the loopback device does not open");
        if (!formatSupported(device_, sampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
            return Refuse(why, "stereo float at " + std::to_string(sampleRate) + " Hz is not supported");
        }
        // HRTF off: the output is a plain stereo pair, and a head model chosen
        // from whatever data files this machine has would make runs differ.
        // What the rest of this set pins, and the resampler below, a user's
        // or the machine's OpenAL configuration would otherwise choose: the
        // loopback renders the same everywhere.
        const bool limiterKnown = alcIsExtensionPresent(device_, "ALC_SOFT_output_limiter");
        const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                     ALC_STEREO_SOFT,
                                     ALC_FORMAT_TYPE_SOFT,
                                     ALC_FLOAT_SOFT,
                                     ALC_FREQUENCY,
                                     sampleRate,
                                     ALC_HRTF_SOFT,
                                     ALC_FALSE,
                                     ALC_MONO_SOURCES,
                                     2 * voices,
                                     ALC_STEREO_SOURCES,
                                     2 * voices,
                                     limiterKnown ? ALC_OUTPUT_LIMITER_SOFT : 0,
                                     ALC_FALSE,
                                     0};
        context_ = alcCreateContext(device_, attributes);
        if (!context_) return Refuse(why, "the context does not open");
        Bind();

        // Two sources a voice: the one that plays and the one that fades
        // out what it played before a stop or a steal.
        sources_.resize(2 * static_cast<size_t>(voices));
        alGetError();
        alGenSources(2 * voices, sources_.data());
        if (alGetError() != AL_NO_ERROR) {
            sources_.clear();
            return Refuse(why, std::to_string(2 * voices) + " sources are not available");
        }
        playing_.assign(sources_.begin(), sources_.begin() + voices);
        tails_.resize(static_cast<size_t>(voices));
        for (int v = 0; v < voices; ++v)
            tails_[static_cast<size_t>(v)].source = sources_[static_cast<size_t>(voices + v)];
        rates_.assign(static_cast<size_t>(voices), 1);
        spatialize_ = alIsExtensionPresent("AL_SOFT_source_spatialize");
        float32_ = alIsExtensionPresent("AL_EXT_FLOAT32");
        deferUpdates_ = reinterpret_cast<LPALDEFERUPDATESSOFT>(alGetProcAddress("alDeferUpdatesSOFT"));
        processUpdates_ = reinterpret_cast<LPALPROCESSUPDATESSOFT>(alGetProcAddress("alProcessUpdatesSOFT"));

        // Positions are given relative to the listener, who stays at the
        // origin facing -Z; AudioSystem works out the listener frame itself.
        alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
        alDopplerFactor(0.0f);
        const ALint resampler = LinearResampler();
        for (ALuint s : sources_) {
            alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
            if (resampler >= 0) alSourcei(s, AL_SOURCE_RESAMPLER_SOFT, resampler);
            // Volume scales above 1 (a loud one-shot) must not be cut back to 1.
            alSourcef(s, AL_MAX_GAIN, 16.0f);
        }
        return true;
    }

    const char* name() const override { return "OpenAL Soft loopback"; }

    void Start(int voice, const AudioClip& clip, const VoiceSettings& settings) override
    {
        Bind();
        FadeOut(voice);
        const ALuint s = playing_[static_cast<size_t>(voice)];
        alSourceStop(s);
        alSourcei(s, AL_BUFFER, static_cast<ALint>(BufferOf(clip)));
        rates_[static_cast<size_t>(voice)] = clip.frequency();
        Apply(voice, settings);
        alSourcePlay(s);
    }

    void Apply(int voice, const VoiceSettings& v) override
    {
        Bind();
        const ALuint s = playing_[static_cast<size_t>(voice)];
        alSourcef(s, AL_GAIN, v.gain);
        alSourcef(s, AL_PITCH, v.pitch);
        alSourcei(s, AL_LOOPING, v.loop ? AL_TRUE : AL_FALSE);
        // OpenAL's frame is right-handed with -Z ahead; ours has +Z ahead.
        const Vector3 p = v.direction * v.distance;
        alSource3f(s, AL_POSITION, p.x, p.y, -p.z);
        alSourcef(s, AL_REFERENCE_DISTANCE, v.minDistance);
        alSourcef(s, AL_MAX_DISTANCE, v.maxDistance);
        alSourcef(s, AL_ROLLOFF_FACTOR, v.rolloff);
        if (spatialize_) alSourcei(s, AL_SOURCE_SPATIALIZE_SOFT, v.spatial ? AL_TRUE : AL_FALSE);
    }

    void Stop(int voice) override
    {
        Bind();
        FadeOut(voice);
        const ALuint s = playing_[static_cast<size_t>(voice)];
        alSourceStop(s);
        // Detached, so a buffer whose clip is gone can be deleted.
        alSourcei(s, AL_BUFFER, 0);
    }

    void SetPaused(int voice, bool paused) override
    {
        Bind();
        const ALuint s = playing_[static_cast<size_t>(voice)];
        ALint state = AL_STOPPED;
        alGetSourcei(s, AL_SOURCE_STATE, &state);
        if (paused && state == AL_PLAYING) alSourcePause(s);
        if (!paused && state == AL_PAUSED) alSourcePlay(s);
    }

    bool Finished(int voice) const override
    {
        Bind();
        ALint state = AL_STOPPED;
        alGetSourcei(playing_[static_cast<size_t>(voice)], AL_SOURCE_STATE, &state);
        // A source that has never played (a voice's fresh one after a fade) is initial.
        return state == AL_STOPPED || state == AL_INITIAL;
    }

    double Position(int voice) const override
    {
        Bind();
        ALint frame = 0;
        alGetSourcei(playing_[static_cast<size_t>(voice)], AL_SAMPLE_OFFSET, &frame);
        return static_cast<double>(frame) / rates_[static_cast<size_t>(voice)];
    }

    void Seek(int voice, double seconds) override
    {
        Bind();
        const auto frame = static_cast<ALint>(seconds * rates_[static_cast<size_t>(voice)]);
        alSourcei(playing_[static_cast<size_t>(voice)], AL_SAMPLE_OFFSET, frame);
    }

    void SetListenerGain(float gain) override
    {
        Bind();
        alListenerf(AL_GAIN, gain);
    }

    // Batches a frame's settings into one update per source instead of one
    // per call; OpenAL then recycles its property blocks rather than growing.
    void BeginUpdate() override
    {
        Bind();
        if (deferUpdates_) deferUpdates_();
    }
    void EndUpdate() override
    {
        if (processUpdates_) processUpdates_();
    }

    void Render(float* interleaved, int frames) override
    {
        Bind();
        // The device renders on demand, so a fade is a gain stepped down
        // between short slices of the render.
        while (frames > 0 && fading_ > 0) {
            const int slice = std::min(frames, kFadeSlice);
            render_(device_, interleaved, slice);
            interleaved += 2 * slice;
            frames -= slice;
            StepTails(slice);
        }
        if (frames > 0) render_(device_, interleaved, frames);
    }

private:
    // 5 ms at 48 kHz, like the internal mixer; the gain drops every 8 frames
    // (1/30 of the level a step), with OpenAL's own gain ramp between steps.
    static constexpr int kFadeFrames = 240;
    static constexpr int kFadeSlice = 8;

    struct Tail {
        ALuint source = 0;
        int framesLeft = 0;  // 0: silent and free
        float gain = 0;      // the gain the fade started from
    };

    // Hands what the voice is playing over to its tail source, which fades
    // it out across the next renders; the voice's source is free at once.
    void FadeOut(int voice)
    {
        Tail& tail = tails_[static_cast<size_t>(voice)];
        ALuint& source = playing_[static_cast<size_t>(voice)];
        ALint state = AL_STOPPED;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING) return;
        if (tail.framesLeft > 0) EndTail(tail);
        else fading_ += 1;
        alGetSourcef(source, AL_GAIN, &tail.gain);
        std::swap(source, tail.source);
        tail.framesLeft = kFadeFrames;
    }

    void StepTails(int frames)
    {
        for (Tail& tail : tails_) {
            if (tail.framesLeft == 0) continue;
            tail.framesLeft = std::max(0, tail.framesLeft - frames);
            if (tail.framesLeft == 0) {
                EndTail(tail);
                fading_ -= 1;
                continue;
            }
            alSourcef(tail.source, AL_GAIN,
                      tail.gain * static_cast<float>(tail.framesLeft) / static_cast<float>(kFadeFrames));
        }
    }

    // Detached, so a buffer whose clip is gone can be deleted.
    static void EndTail(Tail& tail)
    {
        alSourceStop(tail.source);
        alSourcei(tail.source, AL_BUFFER, 0);
        tail.framesLeft = 0;
    }

    struct BufferEntry {
        ALuint buffer = 0;
        Ref<AudioClip> clip;  // empty once the clip is gone: the buffer may go too
    };

    static bool Refuse(std::string* why, std::string reason)
    {
        if (why) *why = std::move(reason);
        return false;
    }

    // The library's "Linear" resampler, or -1 where sources cannot choose.
    static ALint LinearResampler()
    {
        if (!alIsExtensionPresent("AL_SOFT_source_resampler")) return -1;
        auto nameOf = reinterpret_cast<LPALGETSTRINGISOFT>(alGetProcAddress("alGetStringiSOFT"));
        if (!nameOf) return -1;
        const ALint count = alGetInteger(AL_NUM_RESAMPLERS_SOFT);
        for (ALint i = 0; i < count; ++i) {
            const ALchar* name = nameOf(AL_RESAMPLER_NAME_SOFT, i);
            if (name && std::string_view(name) == "Linear") return i;
        }
        return -1;
    }

    // Several engines may live one after another in a process (tests); the
    // current context must be ours before any call.
    void Bind() const
    {
        if (alcGetCurrentContext() != context_) alcMakeContextCurrent(context_);
    }

    ALuint BufferOf(const AudioClip& clip)
    {
        auto it = buffers_.find(clip.GetInstanceID());
        if (it != buffers_.end()) return it->second.buffer;
        DropBuffersOfLostClips();

        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        const bool stereo = clip.channels() == 2;
        const auto& data = clip.data();
        if (float32_) {
            alBufferData(buffer, stereo ? AL_FORMAT_STEREO_FLOAT32 : AL_FORMAT_MONO_FLOAT32, data.data(),
                         static_cast<ALsizei>(data.size() * sizeof(float)), clip.frequency());
        } else {
            std::vector<int16_t> pcm(data.size());
            for (size_t i = 0; i < data.size(); ++i) {
                pcm[i] = static_cast<int16_t>(std::clamp(data[i], -1.0f, 1.0f) * 32767.0f);
            }
            alBufferData(buffer, stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                         static_cast<ALsizei>(pcm.size() * sizeof(int16_t)), clip.frequency());
        }
        buffers_.emplace(clip.GetInstanceID(),
                         BufferEntry{buffer, Ref<AudioClip>(const_cast<AudioClip&>(clip))});
        return buffer;
    }

    void DropBuffersOfLostClips()
    {
        for (auto it = buffers_.begin(); it != buffers_.end();) {
            if (it->second.clip) {
                ++it;
                continue;
            }
            alGetError();
            alDeleteBuffers(1, &it->second.buffer);
            // Still attached to a voice that has not been stopped yet: try again later.
            if (alGetError() != AL_NO_ERROR) {
                ++it;
                continue;
            }
            it = buffers_.erase(it);
        }
    }

    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
    LPALCRENDERSAMPLESSOFT render_ = nullptr;
    LPALDEFERUPDATESSOFT deferUpdates_ = nullptr;
    LPALPROCESSUPDATESSOFT processUpdates_ = nullptr;
    bool spatialize_ = false;
    bool float32_ = false;
    std::vector<ALuint> sources_;  // every source, for the teardown
    std::vector<ALuint> playing_;  // per voice: the source that plays it
    std::vector<Tail> tails_;      // per voice: the source fading its last sound
    int fading_ = 0;               // tails with frames left
    std::vector<int> rates_;
    std::unordered_map<int32_t, BufferEntry> buffers_;
};

}  // namespace

std::unique_ptr<AudioMixer> CreateOpenAlMixer(int voices, int sampleRate, std::string* why)
{
    auto mixer = std::make_unique<OpenAlMixer>();
    if (!mixer->Open(voices, sampleRate, why)) return nullptr;
    return mixer;
}

}  // namespace sq

#else

namespace sq {

std::unique_ptr<AudioMixer> CreateOpenAlMixer(int, int, std::string* why)
{
    if (why) *why = "built without OpenAL Soft";
    return nullptr;
}

}  // namespace sq

#endif
