/*
 * Keeps a table of playing sounds and turns it once per frame into stereo samples. Calls from
 * sources change the table at once, but a new sound waits in pendingStarts_ until StartPending
 * hands it to the mixer, so that has to run before the mixer is asked about a voice or told to
 * change one. LateFrame drops voices whose source or clip is gone, places the others relative to
 * the listener, renders, passes each block through Deliver and frees what has finished. An index
 * names the same voice in voices_ and in the mixer.
 */
#include "platform/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/SdlOutput.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

namespace sq {

namespace {
// Frames rendered per call into the mixer; a long frame takes several.
constexpr int kBlockFrames = 1024;
constexpr float kMinPitch = 0.01f;
constexpr float kMaxPitch = 4.0f;
constexpr float kMinDistance = 0.01f;
constexpr float kMaxDistance = 1e6f;

// One NaN from a script would turn the whole mix to noise, so every figure
// the mixer sees is forced into its range; a NaN lands on the low end.
float Within(float value, float lo, float hi)
{
    // A comparison with NaN is false and so picks lo, where std::clamp would hand the NaN back.
    return value >= lo ? std::min(value, hi) : lo;
}
}  // namespace

struct AudioSystem::ListenerPose {
    Vector3 position;
    Quaternion inverseRotation = Quaternion::identity();
};

struct AudioSystem::PendingStart {
    int index;
    VoiceSettings settings;
};

AudioSystem::AudioSystem(MixerKind kind) : device_(std::make_unique<SdlOutput>())
{
    if (kind == MixerKind::Automatic) {
        std::string why;
        mixer_ = CreateOpenAlMixer(kMaxVoices, kSampleRate, &why);
        if (!mixer_) {
            Debug::LogWarning("Audio: OpenAL Soft loopback unavailable (" + why +
                              "); using the internal mixer");
        }
    }
    // Read before the fallback below fills mixer_, while a non-null pointer still means OpenAL.
    usesOpenAl_ = mixer_ != nullptr;
    if (!mixer_) mixer_ = CreateInternalMixer(kMaxVoices, kSampleRate);
    block_.resize(static_cast<size_t>(kBlockFrames) * kChannels);
    pendingStarts_.reserve(kMaxVoices);
}

AudioSystem::~AudioSystem() = default;

AudioSystem& AudioSystem::Get()
{
    return Engine::current().SubsystemOf<AudioSystem>(SubsystemSlot::Audio);
}

AudioSystem* AudioSystem::Find()
{
    Engine* e = Engine::currentOrNull();
    return e ? static_cast<AudioSystem*>(e->subsystem(SubsystemSlot::Audio)) : nullptr;
}

const char* AudioSystem::mixerName() const
{
    return mixer_->name();
}

bool AudioSystem::OpenDevice(const char* driver)
{
    std::string why;
    if (!device_->Open(kSampleRate, driver, &why)) {
        Debug::LogWarning("Audio: no sound output (" + why + "); the game plays silently");
        return false;
    }
    if (!why.empty()) {
        Debug::LogWarning("Audio: no sound device (" + why + "); sound goes to SDL's " +
                          device_->driverName() + " driver");
    }
    return true;
}

void AudioSystem::CloseDevice()
{
    device_->Close();
}
bool AudioSystem::deviceOpen() const
{
    return device_->isOpen();
}

float AudioSystem::lastFrameRms() const
{
    if (lastFrames_ == 0) return 0.0f;
    // Two channels share the sum, hence twice the frames: squares of 8 and 0 over 800 frames give
    // sqrt(8 / 1600), about 0.07.
    return static_cast<float>(std::sqrt((lastSquares_[0] + lastSquares_[1]) / (2.0 * lastFrames_)));
}

float AudioSystem::lastFrameRms(int channel) const
{
    if (lastFrames_ == 0 || channel < 0 || channel >= kChannels) return 0.0f;
    return static_cast<float>(std::sqrt(lastSquares_[channel] / lastFrames_));
}

int AudioSystem::activeVoiceCount() const
{
    return static_cast<int>(
        std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.active; }));
}

// ---- Voices ---------------------------------------------------------------

int AudioSystem::MainVoiceOf(const AudioSource& source) const
{
    for (size_t i = 0; i < voices_.size(); ++i) {
        const Voice& v = voices_[i];
        // One-shots are passed over; Play frees a source's earlier main voice before it begins
        // another, so there is at most one match.
        if (v.active && !v.oneShot && v.owner.get() == &source) return static_cast<int>(i);
    }
    return -1;
}

int AudioSystem::AcquireVoice()
{
    // A free voice, else the oldest that will end on its own, else the oldest:
    // a burst of one-shots should cut another one-shot before the music.
    int oldest = -1;
    int oldestEnding = -1;
    for (size_t i = 0; i < voices_.size(); ++i) {
        const Voice& v = voices_[i];
        if (!v.active) return static_cast<int>(i);
        const auto index = static_cast<int>(i);
        if (oldest < 0 || v.serial < voices_[static_cast<size_t>(oldest)].serial) oldest = index;
        // A voice whose source is gone counts as ending. In a full pool whose lowest serials are 1
        // for looping music and 2 for a one-shot, oldest is the music but oldestEnding is the
        // one-shot, which gets cut.
        const bool ends = v.oneShot || !(v.owner && v.owner->loop);
        if (ends && (oldestEnding < 0 || v.serial < voices_[static_cast<size_t>(oldestEnding)].serial)) {
            oldestEnding = index;
        }
    }
    // Only a full pool gets here, so oldest is set; it is used when every voice loops.
    const int stolen = oldestEnding >= 0 ? oldestEnding : oldest;
    FreeVoice(stolen);
    return stolen;
}

void AudioSystem::FreeVoice(int index)
{
    Voice& v = voices_[static_cast<size_t>(index)];
    if (!v.active) return;
    // The voice may itself still be pending. Flushed after the reset, its entry would find no
    // clip, or would start whatever sound had taken the slot since a second time. Flushing here
    // also keeps an index from being queued twice, so the space reserved for kMaxVoices entries is
    // enough.
    StartPending();
    mixer_->Stop(index);
    v = Voice{};
}

void AudioSystem::Play(AudioSource& source, AudioClip& clip, bool oneShot, float volumeScale)
{
    // A source has one main voice but may have many one-shots. The old main voice goes first, so
    // that a full pool reuses its slot instead of cutting another sound.
    if (!oneShot) {
        if (int main = MainVoiceOf(source); main >= 0) FreeVoice(main);
    }
    const int index = AcquireVoice();
    Voice& v = voices_[static_cast<size_t>(index)];
    v.owner = Ref<AudioSource>(source);
    v.clip = Ref<AudioClip>(clip);
    v.volumeScale = volumeScale >= 0.0f ? std::min(volumeScale, 16.0f) : 0.0f;
    v.serial = nextSerial_++;
    v.active = true;
    v.oneShot = oneShot;
    // Placed as it stands now, started when the mixer is next asked anything.
    pendingStarts_.push_back({index, SettingsOf(index, CurrentListener())});
    clip.Prefetch();
}

void AudioSystem::StartPending() const
{
    if (pendingStarts_.empty()) return;
    for (const PendingStart& p : pendingStarts_) {
        const Voice& v = voices_[static_cast<size_t>(p.index)];
        // A clip destroyed before its first mix has nothing to start.
        if (v.clip) mixer_->Start(p.index, *v.clip, p.settings);
    }
    pendingStarts_.clear();
}

void AudioSystem::Stop(const AudioSource& source)
{
    for (size_t i = 0; i < voices_.size(); ++i) {
        if (voices_[i].active && voices_[i].owner.get() == &source) FreeVoice(static_cast<int>(i));
    }
}

void AudioSystem::SetPaused(const AudioSource& source, bool paused)
{
    for (size_t i = 0; i < voices_.size(); ++i) {
        Voice& v = voices_[i];
        if (!v.active || v.owner.get() != &source || v.paused == paused) continue;
        v.paused = paused;
        // The start must reach the mixer before the pause: the internal mixer's Start resets the
        // whole voice, its paused flag included.
        StartPending();
        mixer_->SetPaused(static_cast<int>(i), paused);
    }
}

bool AudioSystem::IsPlaying(const AudioSource& source) const
{
    return std::any_of(voices_.begin(), voices_.end(),
                       [&](const Voice& v) { return v.active && !v.paused && v.owner.get() == &source; });
}

float AudioSystem::TimeOf(const AudioSource& source) const
{
    const int main = MainVoiceOf(source);
    if (main < 0) return 0.0f;
    StartPending();
    return static_cast<float>(mixer_->Position(main));
}

void AudioSystem::SetTimeOf(const AudioSource& source, float seconds)
{
    const int main = MainVoiceOf(source);
    if (main < 0) return;
    const AudioClip* clip = voices_[static_cast<size_t>(main)].clip.get();
    if (!clip) return;
    // The last sample, not the end: a seek past it would be refused.
    const float last = static_cast<float>(clip->samples() - 1) / static_cast<float>(clip->frequency());
    StartPending();
    // For a clip of 48000 samples at 48000 Hz, last is just under 1 s: asking for 5 gives that,
    // asking for -1 or NaN gives 0.
    mixer_->Seek(main, Within(seconds, 0, last));
}

// ---- Listener -------------------------------------------------------------

void AudioSystem::AddListener(AudioListener& listener)
{
    listeners_.emplace_back(listener);
    if (listeners_.size() > 1 && !warnedTwoListeners_) {
        warnedTwoListeners_ = true;
        Debug::LogWarning("Audio: more than one audio listener is enabled; the first one hears the game",
                          &listener);
    }
}

void AudioSystem::RemoveListener(const AudioListener& listener)
{
    std::erase_if(listeners_, [&](const Ref<AudioListener>& l) { return !l || l.get() == &listener; });
}

AudioSystem::ListenerPose AudioSystem::CurrentListener()
{
    ListenerPose pose;
    for (const auto& l : listeners_) {
        if (!l) continue;
        const Transform& t = l->transform();
        pose.position = t.position();
        pose.inverseRotation = Quaternion::Inverse(t.rotation());
        break;
    }
    return pose;
}

// ---- Mixing ---------------------------------------------------------------

void AudioSystem::ApplyTo(int index, const ListenerPose& pose)
{
    StartPending();
    mixer_->Apply(index, SettingsOf(index, pose));
}

// The owner is dereferenced unchecked, so it must be alive: Play has just set it, and LateFrame
// frees voices without one before it places the rest.
VoiceSettings AudioSystem::SettingsOf(int index, const ListenerPose& pose) const
{
    const Voice& v = voices_[static_cast<size_t>(index)];
    const AudioSource& s = *v.owner;
    VoiceSettings settings;
    settings.gain = s.mute ? 0.0f : Within(s.volume, 0, 1) * v.volumeScale;
    settings.pitch = Within(s.pitch, kMinPitch, kMaxPitch);
    settings.loop = !v.oneShot && s.loop;

    const float blend = Within(s.spatialBlend, 0, 1);
    settings.spatial = blend > 0.0f;
    // The blend weakens the distance falloff: in the internal mixer, with a minimum distance of 1
    // and a source 5 away, a blend of 1 gives 1 / (1 + 4) = 0.2 and a blend of 0.5 gives 1 / (1 +
    // 2), about 0.33.
    settings.rolloff = blend;
    settings.minDistance = Within(s.minDistance, kMinDistance, kMaxDistance);
    settings.maxDistance = Within(s.maxDistance, settings.minDistance, kMaxDistance);
    const Vector3 offset = pose.inverseRotation * (s.transform().position() - pose.position);
    settings.distance = Within(offset.magnitude(), 0, kMaxDistance);
    // At zero distance there is no direction to divide out, and at the cap the distance may no
    // longer match the offset's length, so the quotient might not have length 1. Both count as
    // straight ahead.
    const Vector3 toward = settings.distance > 1e-5f && settings.distance < kMaxDistance
                               ? offset / settings.distance
                               : Vector3::forward();
    // A partly 2D sound keeps its front or back but is drawn toward the middle
    // by the blend: its sideways and vertical share shrink, its length stays 1.
    const float side = blend * toward.x;
    const float lift = blend * toward.y;
    // For a source hard right at blend 0.5, side is 0.5, lift 0 and depth sqrt(0.75), about 0.87.
    // The floor of 0 keeps a rounding error from putting a negative number under the root.
    const float depth = std::sqrt(std::max(0.0f, 1.0f - side * side - lift * lift));
    settings.direction = {side, lift, toward.z < 0.0f ? -depth : depth};
    return settings;
}

void AudioSystem::Deliver(const float* samples, int frames)
{
    for (int i = 0; i < frames; ++i) {
        lastSquares_[0] += static_cast<double>(samples[2 * i]) * samples[2 * i];
        lastSquares_[1] += static_cast<double>(samples[2 * i + 1]) * samples[2 * i + 1];
    }
    if (capture_) {
        capture_->insert(capture_->end(), samples, samples + static_cast<size_t>(frames) * kChannels);
    }
    device_->Queue(samples, frames);
}

void AudioSystem::LateFrame(float unscaledDt)
{
    // Sounds whose source or clip has gone stop here, before the mix reads them.
    for (size_t i = 0; i < voices_.size(); ++i) {
        const Voice& v = voices_[i];
        if (v.active && (!v.owner || !v.clip)) FreeVoice(static_cast<int>(i));
    }

    const bool heard =
        std::any_of(listeners_.begin(), listeners_.end(), [](const auto& l) { return bool(l); });
    if (!heard && activeVoiceCount() > 0 && !warnedNoListener_) {
        warnedNoListener_ = true;
        Debug::LogWarning("Audio: sound is playing but no audio listener is enabled; nothing is heard");
    }
    const ListenerPose pose = CurrentListener();
    StartPending();
    mixer_->BeginUpdate();
    // Without a listener the voices still run on and end on time; only the gain is zero.
    mixer_->SetListenerGain(heard ? Within(AudioListener::volume, 0, 1) : 0.0f);
    for (size_t i = 0; i < voices_.size(); ++i) {
        if (voices_[i].active) ApplyTo(static_cast<int>(i), pose);
    }
    mixer_->EndUpdate();

    // Exactly this frame's share of samples; the rounding error is owed to the next.
    frameCarry_ += static_cast<double>(std::max(0.0f, unscaledDt)) * kSampleRate;
    // With a frame time of 0.0101 s the share is 484.8 samples: 485 are rendered and -0.2 is
    // carried, then 484.6 gives 485 and -0.4, then 484.4 gives 484 and 0.4. The carry stays within
    // half a sample, so frames does not go negative.
    const auto frames = static_cast<int>(std::floor(frameCarry_ + 0.5));
    frameCarry_ -= frames;

    lastSquares_[0] = lastSquares_[1] = 0;
    lastFrames_ = frames;
    for (int done = 0; done < frames;) {
        const int n = std::min(kBlockFrames, frames - done);
        mixer_->Render(block_.data(), n);
        Deliver(block_.data(), n);
        done += n;
    }

    for (size_t i = 0; i < voices_.size(); ++i) {
        const Voice& v = voices_[i];
        // Checked after the render that may have ended the sound. A paused voice is passed over
        // and keeps its slot.
        if (v.active && !v.paused && mixer_->Finished(static_cast<int>(i))) FreeVoice(static_cast<int>(i));
    }
}

}  // namespace sq
