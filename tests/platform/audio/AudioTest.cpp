/*
 * Drives the audio code without a sound card: sources are played under scripted frame times, and
 * the tests read the loudness of the last rendered frame, the voice count or the raw samples. Most
 * behaviour tests run twice, once per mixer kind, through fixtures that install an AudioSystem in
 * a fresh Engine before asking for it with Get. The clip tests build WAV bytes in memory, write
 * them to a folder owned by the process and load them back. The tests near the end skip the
 * sources and call a mixer directly, comparing neighbouring samples to catch clicks. The listener
 * volume is a static that outlives an engine, so tests that depend on it set it first.
 */
#include <gtest/gtest.h>
#include <cstdlib>

#include "platform/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioClips.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/AudioTypes.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Mathf.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Transform.h"

namespace sq {
namespace {

constexpr float kFrame = 1.0f / 60;  // 800 samples at 48 kHz

// One folder per test process: CTest runs the tests of this program side by side.
std::string AssetsDir()
{
    // The process id keeps parallel runs apart, which matters because the clip fixture deletes the
    // whole folder when a test ends.
    return ::testing::TempDir() + "sq_audio_assets_" + std::to_string(::getpid());
}

// A 440 Hz sine of amplitude 0.5, mono at 48 kHz.
std::unique_ptr<AudioClip> Tone(const std::string& name, float seconds)
{
    // The product is cut down to whole frames: 0.1 s gives 4800 samples, which is exactly six
    // engine frames of 800.
    const int frames = static_cast<int>(seconds * 48000);
    std::vector<float> samples(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        samples[static_cast<size_t>(i)] = 0.5f * std::sin(i * 2 * Mathf::PI * 440 / 48000);
    return AudioClip::Create(name, std::move(samples), 1, 48000);
}

// Supplies the suffix of the parameterised test names. GoogleTest wants these unique and made of
// letters, digits or underscores, so a new mixer kind needs a name of its own here; at present
// anything but Automatic becomes "Internal".
std::string MixerName(const ::testing::TestParamInfo<AudioSystem::MixerKind>& info)
{
    return info.param == AudioSystem::MixerKind::Automatic ? "OpenAlSoft" : "Internal";
}

// Fixture for the tests that must hold for both mixers. Clips and components are kept as plain
// pointers, valid only while the engine and the clip registry hold them.
class AudioTest : public ::testing::TestWithParam<AudioSystem::MixerKind> {
protected:
    AudioTest() : engine_(EngineOptions{AssetsDir(), 0})
    {
        RegisterAudioTypes();
        // One test leaves other values in this static while it runs, and an early exit from it
        // would carry them into the next test.
        AudioListener::volume = 1;
        // The system with the requested mixer has to be in its slot before Get is called on the
        // next line, or the tests would not be using the mixer they name.
        engine_.Install(SubsystemSlot::Audio, std::make_unique<AudioSystem>(GetParam()));
        audio_ = &AudioSystem::Get();
        audio_->SetCaptureBuffer(&captured_);
        listener_ = &GameObject::Create("Listener").AddComponent<AudioListener>();
        shortClip_ = AudioClips::Add(Tone("short", 0.1f));  // six frames long
        longClip_ = AudioClips::Add(Tone("long", 2.0f));
    }

    // A source that plays nothing by itself until told.
    AudioSource& Source(Vector3 position, float spatialBlend = 0)
    {
        // No clip is set when the component is added, so there is nothing to start at that moment.
        // The blend defaults to 0, which takes position out of the result unless a test asks for
        // it.
        GameObject& go = GameObject::Create("Source");
        go.transform().setPosition(position);
        auto& source = go.AddComponent<AudioSource>();
        source.spatialBlend = spatialBlend;
        return source;
    }

    void Step(int frames)
    {
        for (int i = 0; i < frames; ++i)
            engine_.Frame(kFrame);
    }

    // Steady-state loudness of `source` playing the long clip alone.
    float RmsOf(AudioSource& source, int channel = -1)
    {
        source.clip = longClip_;
        source.Play();
        // Three frames are 50 ms, long enough for the tail of a previously stopped voice to die
        // away. Only the third frame is measured. As Play starts from time 0, two calls measure
        // the same stretch of the tone, so their ratio is fair even though a frame holds 7.33
        // cycles of 440 Hz and not a whole number.
        Step(3);
        // A negative channel asks for the whole mix; 0 is left and 1 is right.
        const float rms = channel < 0 ? audio_->lastFrameRms() : audio_->lastFrameRms(channel);
        // Stopping here lets callers measure several sources in turn without one leaking into the
        // next reading.
        source.Stop();
        return rms;
    }

    Engine engine_;
    AudioSystem* audio_ = nullptr;
    AudioListener* listener_ = nullptr;
    AudioClip* shortClip_ = nullptr;
    AudioClip* longClip_ = nullptr;
    std::vector<float> captured_;
};

TEST_P(AudioTest, OneShotEndsAndFreesItsVoice)
{
    AudioSource& source = Source(Vector3::zero());
    source.PlayOneShot(shortClip_, 1);
    EXPECT_TRUE(source.isPlaying());
    // Five frames are 4000 of the clip's 4800 samples, so it must still sound; the two further
    // frames below reach 5600, past its end.
    Step(5);
    EXPECT_TRUE(source.isPlaying());
    EXPECT_GT(audio_->lastFrameRms(), 0.05f);
    Step(2);
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(audio_->activeVoiceCount(), 0);
    Step(2);  // past the few milliseconds a stopped voice takes to fade
    EXPECT_EQ(audio_->lastFrameRms(), 0.0f);
}

TEST_P(AudioTest, LoopingClipKeepsPlayingAndWraps)
{
    AudioSource& source = Source(Vector3::zero());
    source.clip = shortClip_;
    source.loop = true;
    source.Play();
    Step(31);  // 0.517 s: past the fifth lap
    EXPECT_TRUE(source.isPlaying());
    EXPECT_GT(audio_->lastFrameRms(), 0.05f);
    // 31 frames last 0.5167 s. Five laps of 0.1 s take away 0.5, leaving 0.0167 s into the sixth,
    // so the reported time must wrap and not keep growing.
    EXPECT_NEAR(source.time(), 0.0167f, 0.002f);
}

TEST_P(AudioTest, PlayOneShotsOverlapAndAddUp)
{
    AudioSource& source = Source(Vector3::zero());
    const float one = RmsOf(source);
    // Both one-shots start between the same two frames and therefore line up sample for sample.
    // RmsOf has already stopped its own voice, which is why the count below is two and not three.
    source.PlayOneShot(longClip_, 1);
    source.PlayOneShot(longClip_, 1);
    Step(3);
    // Two copies in phase: twice the amplitude.
    EXPECT_NEAR(audio_->lastFrameRms() / one, 2.0f, 0.05f);
    EXPECT_EQ(audio_->activeVoiceCount(), 2);
}

// One row of the volume table. A row sets all three controls, so nothing is carried over from the
// row before it.
struct VolumeCase {
    const char* name;
    float sourceVolume;
    float listenerVolume;
    bool mute;
    float expectedRatio;  // against full volume
};

TEST_P(AudioTest, VolumesScaleTheMix)
{
    const VolumeCase cases[] = {
        {"half source volume", 0.5f, 1, false, 0.5f},
        {"half listener volume", 1, 0.5f, false, 0.5f},
        {"source volume 0", 0, 1, false, 0},
        {"listener volume 0", 1, 0, false, 0},
        {"muted", 1, 1, true, 0},
        {"listener volume above 1 is clamped", 1, 3, false, 1},
        {"source volume above 1 is clamped", 4, 1, false, 1},
        {"NaN volume is silent, not noise", std::nanf(""), 1, false, 0},
    };
    AudioSource& source = Source(Vector3::zero());
    const float full = RmsOf(source);
    // Guards the ratios below: with a mixer that rendered nothing, the rows expecting silence
    // would pass for the wrong reason.
    ASSERT_GT(full, 0.1f);
    for (const VolumeCase& c : cases) {
        SCOPED_TRACE(c.name);
        source.volume = c.sourceVolume;
        source.mute = c.mute;
        AudioListener::volume = c.listenerVolume;
        const float rms = RmsOf(source);
        if (c.expectedRatio == 0) {
            // Silence is compared exactly, since a gain of zero must leave no residue at all. The
            // other rows allow for rounding.
            EXPECT_EQ(rms, 0.0f);
        } else {
            EXPECT_NEAR(rms / full, c.expectedRatio, 0.01f);
        }
    }
}

// One row of the distance table. Blend 1 places the sound fully in space and 0 ignores its place.
// Loudness is compared as a ratio so that the tone's own level cancels out.
struct DistanceCase {
    const char* name;
    float blend, minDistance, maxDistance, nearDistance, farDistance;
    float expectedRatio;  // far loudness over near loudness
};

TEST_P(AudioTest, DistanceAttenuatesLogarithmically)
{
    // The expected gain is minDistance / distance, with the distance held between the two limits.
    // In the first row that is 1/2 near and 1/40 far, a ratio of 0.05. In the second, 20 and 40
    // are both held at 10, so both gains are 1/10 and the ratio is 1. In the third, 1 and 4 both
    // lie inside 5 and play at full gain.
    const DistanceCase cases[] = {
        {"3D: minDistance / distance", 1, 1, 500, 2, 40, 2.0f / 40},
        {"beyond maxDistance it holds", 1, 1, 10, 20, 40, 1},
        {"inside minDistance full volume", 1, 5, 500, 1, 4, 1},
        {"2D ignores distance", 0, 1, 500, 2, 40, 1},
    };
    for (const DistanceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Straight ahead, so panning plays no part.
        AudioSource& near = Source({0, 0, c.nearDistance}, c.blend);
        AudioSource& far = Source({0, 0, c.farDistance}, c.blend);
        // The limits are set before either source plays, so the whole measurement uses them.
        for (AudioSource* s : {&near, &far}) {
            s->minDistance = c.minDistance;
            s->maxDistance = c.maxDistance;
        }
        const float nearRms = RmsOf(near);
        const float farRms = RmsOf(far);
        ASSERT_GT(nearRms, 0.01f);
        // The tolerance is relative, 5 percent of the expected ratio; a fixed one fit for a ratio
        // of 1 would be as large as the 0.05 of the first row.
        EXPECT_NEAR(farRms / nearRms, c.expectedRatio, c.expectedRatio * 0.05f);
    }
}

// One row of the panning table. The source position is in world space, so turning the listener
// changes the side it is heard on.
struct PanCase {
    const char* name;
    float listenerYaw;  // degrees about up
    Vector3 source;
    float blend;
    int louder;  // 0 left, 1 right, -1 neither
};

TEST_P(AudioTest, PansByPlaceRelativeToTheListener)
{
    // With no yaw the listener faces +z and has +x on its right. At 180 degrees its right is -x,
    // so a source at x = 5 moves to the left ear. At 90 degrees it faces +x and the same source is
    // straight ahead, equally loud on both sides.
    const PanCase cases[] = {
        {"to the right", 0, {5, 0, 0}, 1, 1},
        {"to the left", 0, {-5, 0, 0}, 1, 0},
        {"listener turned around", 180, {5, 0, 0}, 1, 0},
        {"listener turned right, source ahead of it", 90, {5, 0, 0}, 1, -1},
        {"2D stays centred", 0, {5, 0, 0}, 0, -1},
    };
    for (const PanCase& c : cases) {
        SCOPED_TRACE(c.name);
        listener_->transform().setRotation(Quaternion::Euler(0, c.listenerYaw, 0));
        AudioSource& source = Source(c.source, c.blend);
        // The two sides come from two separate plays of the same tone, which are comparable
        // because RmsOf restarts the clip each time.
        const float left = RmsOf(source, 0);
        const float right = RmsOf(source, 1);
        // Rules out a silent mix, for which the left / right quotient below would be 0 / 0.
        ASSERT_GT(left + right, 0.01f);
        if (c.louder == 1) {
            EXPECT_GT(right, 4 * left);
        } else if (c.louder == 0) {
            EXPECT_GT(left, 4 * right);
        } else {
            EXPECT_NEAR(left / right, 1.0f, 0.02f);
        }
    }
}

TEST_P(AudioTest, PartlySpatialSoundPansLessThanAFullyPlacedOne)
{
    AudioSource& half = Source({5, 0, 0}, 0.5f);
    AudioSource& full = Source({5, 0, 0}, 1);
    const float halfLeft = RmsOf(half, 0), halfRight = RmsOf(half, 1);
    const float fullLeft = RmsOf(full, 0), fullRight = RmsOf(full, 1);
    EXPECT_GT(halfRight, halfLeft);
    // Both sources stand at the same point, and dividing left by right cancels their overall
    // loudness. A quotient nearer 1 means less panning, so the half-blended source must score
    // clearly higher while still leaning right.
    EXPECT_GT(halfLeft / halfRight, fullLeft / fullRight + 0.1f);
}

TEST_P(AudioTest, PauseHoldsTimeAndStopEndsEverything)
{
    AudioSource& source = Source(Vector3::zero());
    source.clip = longClip_;
    source.Play();
    // The one-shot runs beside the main clip so that the checks for silence below cover both kinds
    // of voice: Pause and Stop must act on the two together.
    source.PlayOneShot(longClip_, 1);
    Step(6);
    const float held = source.time();
    EXPECT_NEAR(held, 0.1f, 0.002f);

    source.Pause();
    Step(3);
    EXPECT_FALSE(source.isPlaying());
    // Exact equality is intended: a paused source may not creep forward by even one sample,
    // although three frames were rendered meanwhile.
    EXPECT_EQ(source.time(), held);
    EXPECT_EQ(audio_->lastFrameRms(), 0.0f);

    source.UnPause();
    Step(3);
    EXPECT_TRUE(source.isPlaying());
    EXPECT_NEAR(source.time(), held + 0.05f, 0.002f);
    EXPECT_GT(audio_->lastFrameRms(), 0.05f);

    source.Stop();
    EXPECT_FALSE(source.isPlaying());
    // The voice counts as free right after Stop, before any frame is rendered, even though its
    // fade is still to be heard. Code that reuses voices may rely on that.
    EXPECT_EQ(audio_->activeVoiceCount(), 0);
    Step(2);  // past the few milliseconds a stopped voice takes to fade
    EXPECT_EQ(audio_->lastFrameRms(), 0.0f);

    source.Play();
    // Play after Stop begins again from the start, unlike UnPause, which went on from the held
    // time.
    EXPECT_EQ(source.time(), 0.0f);
    Step(1);
    EXPECT_NEAR(source.time(), kFrame, 0.001f);
    // Seeking works on a playing source: one frame later the time has moved on from the new
    // position, still well inside the two-second clip.
    source.setTime(1.5f);
    Step(1);
    EXPECT_NEAR(source.time(), 1.5f + kFrame, 0.001f);
}

TEST_P(AudioTest, FullPoolStealsTheOldestOneShotNotTheMusic)
{
    AudioSource& music = Source(Vector3::zero());
    music.clip = longClip_;
    music.loop = true;
    music.Play();
    AudioSource& effects = Source(Vector3::zero());
    // Together with the music this asks for six voices more than the pool has. The music was
    // started first, so a rule that simply took the oldest voice would end it; the one-shots have
    // to give way instead.
    for (int i = 0; i < AudioSystem::kMaxVoices + 5; ++i)
        effects.PlayOneShot(longClip_, 0.01f);
    // Checked before any frame runs, because the limit must hold as soon as PlayOneShot returns.
    EXPECT_EQ(audio_->activeVoiceCount(), AudioSystem::kMaxVoices);
    EXPECT_TRUE(music.isPlaying());
    Step(1);
    EXPECT_TRUE(music.isPlaying());
}

TEST_P(AudioTest, DisablingOrDestroyingTheSourceStopsItsSounds)
{
    AudioSource& a = Source(Vector3::zero());
    AudioSource& b = Source(Vector3::zero());
    a.PlayOneShot(longClip_, 1);
    b.PlayOneShot(longClip_, 1);
    a.setEnabled(false);
    Destroy(b.gameObject());
    // One frame is far shorter than the two-second clip, so voices missing afterwards were stopped
    // and did not run out.
    Step(1);
    EXPECT_EQ(audio_->activeVoiceCount(), 0);
}

TEST_P(AudioTest, WithoutAListenerNothingIsHeardButTimeRuns)
{
    MemoryLogSink log;
    listener_->setEnabled(false);
    AudioSource& source = Source(Vector3::zero());
    source.PlayOneShot(shortClip_, 1);
    Step(3);
    EXPECT_EQ(audio_->lastFrameRms(), 0.0f);
    EXPECT_TRUE(log.Contains("no audio listener"));
    // Seven frames in total, one more than the short clip lasts. The voice must finish on time
    // although nobody could hear it, or unheard sounds would pile up in the pool.
    Step(4);
    EXPECT_FALSE(source.isPlaying());
}

// A whole run in an engine of its own: a moving, pitched 3D sound under
// uneven frame times. Returns every sample rendered.
std::vector<float> RecordRun(AudioSystem::MixerKind kind)
{
    // A new engine for each call means no voice, position or leftover fraction of a sample carries
    // over, which the comparison of two runs depends on.
    Engine engine(EngineOptions{AssetsDir(), 0});
    engine.Install(SubsystemSlot::Audio, std::make_unique<AudioSystem>(kind));
    std::vector<float> out;
    AudioSystem::Get().SetCaptureBuffer(&out);
    GameObject::Create("Listener").AddComponent<AudioListener>();
    GameObject& go = GameObject::Create("Source");
    go.transform().setPosition({3, 0, 4});
    auto& source = go.AddComponent<AudioSource>();
    source.spatialBlend = 1;
    source.pitch = 1.3f;
    source.clip = AudioClips::Add(Tone("long", 2));
    source.Play();
    // These times are deliberately awkward: 1/144 s is 333.33 samples, and the zero must add no
    // samples. The source moves before each frame, so gain and pan change throughout the
    // recording.
    for (float dt : {1 / 144.0f, 1 / 144.0f, 1 / 30.0f, 0.0f, 1 / 144.0f, 1 / 60.0f, 1 / 144.0f}) {
        go.transform().Translate({0.1f, 0, 0});
        engine.Frame(dt);
    }
    return out;
}

// Has no engine of its own, because RecordRun builds one per call.
class AudioRunTest : public ::testing::TestWithParam<AudioSystem::MixerKind> {};

TEST_P(AudioRunTest, RendersExactlyTheFramesTimeHoldsAndRepeatsItself)
{
    AudioListener::volume = 1;
    const std::vector<float> first = RecordRun(GetParam());
    const std::vector<float> second = RecordRun(GetParam());
    // The listed frame times add up to 3733.33 samples, so 3733 are expected. Rounding each frame
    // by itself would give 4 * 333 + 1600 + 800 = 3732, so the fraction has to be carried from
    // frame to frame. The captured size is halved because the samples are interleaved stereo.
    const double seconds = 4 / 144.0 + 1 / 30.0 + 1 / 60.0;
    EXPECT_EQ(first.size() / 2, static_cast<size_t>(std::lround(seconds * 48000)));
    // Sample for sample, with no tolerance: the same input must give the same output.
    EXPECT_EQ(first, second);
}

INSTANTIATE_TEST_SUITE_P(Mixers, AudioTest,
                         ::testing::Values(AudioSystem::MixerKind::Automatic,
                                           AudioSystem::MixerKind::Internal),
                         MixerName);
INSTANTIATE_TEST_SUITE_P(Mixers, AudioRunTest,
                         ::testing::Values(AudioSystem::MixerKind::Automatic,
                                           AudioSystem::MixerKind::Internal),
                         MixerName);

// ---- Clips from files -----------------------------------------------------

std::string Le(uint32_t v, int bytes)
{
    // Lowest byte first, as WAV stores numbers: Le(0xC000, 2) gives 00 then C0. At most four bytes
    // may be asked for, since shifting a 32-bit value by 32 or more is undefined.
    std::string s;
    for (int i = 0; i < bytes; ++i)
        s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

std::string Wav(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, const std::string& data,
                uint32_t claimedDataSize = UINT32_MAX)
{
    // Bytes per frame across all channels: 2 channels of 16 bits give 4.
    const uint16_t align = static_cast<uint16_t>(channels * bits / 8);
    std::string fmt =
        Le(tag, 2) + Le(channels, 2) + Le(rate, 4) + Le(rate * align, 4) + Le(align, 2) + Le(bits, 2);
    // UINT32_MAX stands for "use the real size". Any other value is written as given, which lets a
    // test claim more data than follows. The RIFF size is always taken from the real body.
    std::string body =
        "WAVE" + std::string("fmt ") + Le(16, 4) + fmt + "data" +
        Le(claimedDataSize == UINT32_MAX ? static_cast<uint32_t>(data.size()) : claimedDataSize, 4) + data;
    return "RIFF" + Le(static_cast<uint32_t>(body.size()), 4) + body;
}

std::string WriteAsset(const std::string& name, const std::string& bytes)
{
    std::filesystem::create_directories(AssetsDir() + "/audio");
    const std::string path = AssetsDir() + "/audio/" + name + ".wav";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement
    // and can be read as soon as the path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// Fixture for loading clips. The engine gets the same assets folder that WriteAsset fills, so a
// file written as "hiss" can be loaded by that bare name. The log sink is a member so that the
// tests can count messages.
class AudioClipTest : public ::testing::Test {
protected:
    AudioClipTest() : engine_(EngineOptions{AssetsDir(), 0}) { RegisterAudioTypes(); }
    // The folder goes after each test, so a file written by one cannot satisfy a lookup in
    // another.
    ~AudioClipTest() override { std::filesystem::remove_all(AssetsDir()); }
    Engine engine_;
    MemoryLogSink log_;
};

TEST_F(AudioClipTest, ReadsPcmAndFloatWav)
{
    float half = 0.5f;
    std::string floatBytes(4, '\0');
    std::memcpy(floatBytes.data(), &half, 4);
    struct Case {
        const char* name;
        std::string bytes;
        int channels;
        float first;
    } cases[] = {
        {"pcm8", Wav(1, 1, 8000, 8, std::string{'\xC0', '\x40'}), 1, 0.5f},
        {"pcm16", Wav(1, 2, 22050, 16, Le(0xC000, 2) + Le(0x4000, 2)), 2, -0.5f},
        {"float", Wav(3, 1, 48000, 32, floatBytes + floatBytes), 1, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto clip = AudioClip::LoadWav(WriteAsset(c.name, c.bytes));
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->name, c.name);
        EXPECT_EQ(clip->channels(), c.channels);
        EXPECT_EQ(clip->data().front(), c.first);
        EXPECT_FLOAT_EQ(clip->length(), static_cast<float>(clip->samples()) / clip->frequency());
    }
    // The stereo file holds two values but only one frame: samples() counts per channel.
    EXPECT_EQ(AudioClip::LoadWav(AssetsDir() + "/audio/pcm16.wav")->samples(), 1);
}

TEST_F(AudioClipTest, RefusesDamagedWavWithALogLine)
{
    const std::string pcm = Le(0x1000, 2) + Le(0x2000, 2);
    // One damaged file each, with the part of the message that must name the cause. "cut" claims
    // 4000 bytes and has 4. "nodata" keeps the first 36 bytes, which end just before the data
    // chunk's header, while "silent" keeps that header with size 0. "partial" has 6 bytes where a
    // frame takes 4.
    struct Case {
        const char* name;
        std::string bytes;
        const char* why;
    } cases[] = {
        {"empty", "", "not a RIFF WAVE file"},
        {"text", "this is not a sound at all", "not a RIFF WAVE file"},
        {"cut", Wav(1, 1, 48000, 16, pcm, 4000), "file cut short"},
        {"pcm24", Wav(1, 1, 48000, 24, pcm + "\0\0"), "24-bit PCM is not supported"},
        {"adpcm", Wav(2, 1, 48000, 4, pcm), "is not PCM or float"},
        {"channels", Wav(1, 6, 48000, 16, std::string(24, '\0')), "6 channels"},
        {"rate", Wav(1, 1, 0, 16, pcm), "sample rate 0 Hz"},
        {"nodata", Wav(1, 1, 48000, 16, "").substr(0, 36), "has no sample data chunk"},
        {"silent", Wav(1, 1, 48000, 16, ""), "holds no samples"},
        {"partial", Wav(1, 2, 48000, 16, pcm + "\1\2"), "not a whole number of 4-byte frames"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log_.Clear();
        EXPECT_EQ(AudioClip::LoadWav(WriteAsset(c.name, c.bytes)), nullptr);
        // Exactly one message per failure; it must also contain the file's name, so that a reader
        // of the log can tell which asset is bad.
        ASSERT_EQ(log_.entries.size(), 1u);
        EXPECT_EQ(log_.entries[0].type, LogType::Error);
        EXPECT_NE(log_.entries[0].message.find(c.name), std::string::npos);
        EXPECT_NE(log_.entries[0].message.find(c.why), std::string::npos) << log_.entries[0].message;
    }
}

TEST_F(AudioClipTest, ClipsByNameLoadOnceAndRefuseOutsidePaths)
{
    WriteAsset("hiss", Wav(1, 1, 22050, 16, Le(0x1000, 2)));
    WriteAsset("broken", "RIFF");
    AudioClip* hiss = AudioClips::Load("hiss");
    ASSERT_TRUE(hiss);
    // The same pointer comes back, so the second request is served from the registry and not by
    // loading another copy.
    EXPECT_EQ(AudioClips::Load("hiss"), hiss);
    EXPECT_EQ(hiss->name, "hiss");

    for (const char* name : {"../secret", "/etc/passwd", "a//b", "", "broken", "missing"}) {
        SCOPED_TRACE(name);
        log_.Clear();
        EXPECT_EQ(AudioClips::Load(name), nullptr);
        EXPECT_EQ(log_.entries.size(), 1u);
        // A bad name costs one log line, not one per play.
        EXPECT_EQ(AudioClips::Load(name), nullptr);
        EXPECT_EQ(log_.entries.size(), 1u);
    }
}

TEST_F(AudioClipTest, SourceResolvesItsClipNameAndPlaysOnAwake)
{
    AudioClips::Add(Tone("theme", 1));
    GameObject::Create("Listener").AddComponent<AudioListener>();
    // The name has to be in place before the source wakes, because that is when it is resolved and
    // playback begins. The deferral holds the wake-up back until Close.
    Engine::DeferredLifecycle deferred(engine_);
    auto& source = GameObject::Create("Music").AddComponent<AudioSource>();
    source.clipName = "theme";
    deferred.Close();
    EXPECT_EQ(source.clip.get(), AudioClips::Find("theme"));
    EXPECT_TRUE(source.isPlaying());
}

TEST_F(AudioClipTest, MissingSoundDeviceFallsBackWithoutFailing)
{
    AudioSystem& audio = AudioSystem::Get();
    audio.OpenDevice("no-such-driver");
    EXPECT_TRUE(log_.Contains("no-such-driver"));
    auto& source = GameObject::Create("Source").AddComponent<AudioSource>();
    // The blip lasts three frames, so after four it must be over: playback time still advances
    // after the named driver could not be opened.
    source.PlayOneShot(AudioClips::Add(Tone("blip", 0.05f)), 1);
    for (int i = 0; i < 4; ++i)
        engine_.Frame(kFrame);
    EXPECT_FALSE(source.isPlaying());
    audio.CloseDevice();
    EXPECT_FALSE(audio.deviceOpen());
}

// The largest jump between neighbouring left samples of an interleaved
// stereo block, counting from the sample heard just before it.
float LargestLeftStep(const std::vector<float>& out, float before)
{
    // Starting from the last sample of the previous block covers the seam between two renders,
    // where a sudden cut would show. The block must not be empty.
    float step = std::abs(out[0] - before);
    for (size_t i = 2; i < out.size(); i += 2)
        step = std::max(step, std::abs(out[i] - out[i - 2]));
    return step;
}

// The internal mixer's output around a stop, a steal and a volume change:
// a held level of 1 (mono, centred: 0.7071 a side) must never jump.
TEST(InternalMixerEdges, StopStealAndVolumeChangesGlideInsteadOfClicking)
{
    constexpr int kRate = 48000, kBlock = 480;  // 10 ms blocks; fades take 5 ms (240 frames)
    // A constant signal has no movement of its own, so any step in the output comes from a gain
    // change. One second is far more than the test renders from any start, so the clip never runs
    // out.
    auto level = AudioClip::Create("level", std::vector<float>(kRate, 1.0f), 1, kRate);
    auto mixer = CreateInternalMixer(2, kRate);
    std::vector<float> out(kBlock * 2);
    auto largestStep = [&](float before) { return LargestLeftStep(out, before); };
    VoiceSettings settings;
    const float side = 0.70710678f;

    mixer->Start(0, *level, settings);
    mixer->Render(out.data(), kBlock);
    ASSERT_NEAR(out[2 * (kBlock - 1)], side, 1e-5f);
    mixer->Stop(0);
    mixer->Render(out.data(), kBlock);
    EXPECT_LT(largestStep(side), 0.01f);   // 0.7071 over 240 frames: 0.003 a frame
    EXPECT_NEAR(out[2 * 239], 0, 0.01f);   // silent after 5 ms
    EXPECT_EQ(out[2 * (kBlock - 1)], 0.0f);

    mixer->Start(0, *level, settings);
    mixer->Render(out.data(), kBlock);
    // The level falls from 0.7071 to 0.1768. Applied at once that would be a step of 0.53, far
    // above the limit of 0.01.
    mixer->SetListenerGain(0.25f);
    mixer->Render(out.data(), kBlock);
    EXPECT_LT(largestStep(side), 0.01f);
    EXPECT_NEAR(out[2 * (kBlock - 1)], side * 0.25f, 1e-4f);

    // Stolen for a new sound: the old one fades out beside it.
    mixer->Start(0, *level, settings);
    mixer->Render(out.data(), kBlock);
    // The new sound enters at full level on the first frame while the old one has barely begun to
    // fade: 2 * 0.7071 * 0.25 = 0.354. By the end of the block only the new one is left, at 0.177.
    EXPECT_NEAR(out[0], 2 * side * 0.25f, 0.01f);
    EXPECT_NEAR(out[2 * (kBlock - 1)], side * 0.25f, 1e-4f);
}

// The same edges through the OpenAL loopback device: a stopped or stolen
// voice fades out over a few milliseconds instead of stepping to silence.
TEST(OpenAlMixerEdges, StopAndStealFadeInsteadOfClicking)
{
    constexpr int kRate = 48000, kBlock = 480;  // 10 ms blocks
    std::string why;
    auto mixer = CreateOpenAlMixer(2, kRate, &why);
    // Without a loopback device there is nothing to test, so the case is skipped with the reason
    // given.
    if (!mixer) GTEST_SKIP() << "no OpenAL loopback here (" << why << ")";
    auto level = AudioClip::Create("level", std::vector<float>(kRate, 1.0f), 1, kRate);
    std::vector<float> out(kBlock * 2);
    auto largestStep = [&](float before) { return LargestLeftStep(out, before); };
    VoiceSettings settings;

    mixer->Start(0, *level, settings);
    mixer->Render(out.data(), kBlock);
    // The held level is measured, not assumed, and the later checks are relative to it.
    const float held = out[2 * (kBlock - 1)];
    ASSERT_GT(held, 0.5f);
    mixer->Stop(0);
    // The slot reports itself finished at once, although the fade is only rendered by the next
    // call.
    EXPECT_TRUE(mixer->Finished(0));
    mixer->Render(out.data(), kBlock);
    EXPECT_LT(largestStep(held), 0.05f);
    EXPECT_NEAR(out[2 * (kBlock - 1)], 0.0f, 1e-6f);  // silent well before the block ends

    // Stolen for a new sound while still playing: the old one fades beside it,
    // so the mix starts at twice the level and settles on one.
    mixer->Start(0, *level, settings);
    mixer->Render(out.data(), kBlock);
    mixer->Start(0, *level, settings);
    mixer->Render(out.data(), kBlock);
    EXPECT_NEAR(out[0], 2 * held, 0.05f);
    EXPECT_NEAR(out[2 * (kBlock - 1)], held, 1e-3f);
    // Passing the block's own first sample leaves out the jump from one level to two at the seam,
    // which is expected here.
    EXPECT_LT(largestStep(out[0]), 0.05f);  // the new sound's own onset aside

    // A second stop right after the first has nothing left to fade.
    mixer->Stop(0);
    mixer->Stop(0);
    mixer->Render(out.data(), kBlock);
    EXPECT_LT(largestStep(held), 0.05f);
    EXPECT_NEAR(out[2 * (kBlock - 1)], 0.0f, 1e-6f);
}

// A user's OpenAL Soft configuration (here one that asks for the blocky
// "point" resampler) must not change what the loopback device renders.
// OpenAL reads its configuration once per process, so a fresh one runs it.
TEST(OpenAlConfiguration, UserConfigurationIsIgnored)
{
    // In this style the child process runs the test program anew instead of carrying on from a
    // fork, so OpenAL has not yet read any configuration when the variables are set.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The body runs in the child and reports through its exit code. At half pitch a point
    // resampler would repeat about every second frame, some 870 of the 1743 pairs compared, while
    // interpolation on a rising ramp repeats none. The comparison starts at frame 257 to leave the
    // onset out.
    EXPECT_EXIT(
        {
            const std::string dir = ::testing::TempDir() + "sq-alsoft-user-" + std::to_string(::getpid());
            std::filesystem::create_directories(dir);
            std::ofstream(dir + "/alsoft.conf") << "[general]\nresampler = point\n";
            ::setenv("ALSOFT_CONF", (dir + "/alsoft.conf").c_str(), 1);
            ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
            Engine engine;
            constexpr int kRate = 48000;
            std::vector<float> ramp(4096);
            for (size_t i = 0; i < ramp.size(); ++i)
                ramp[i] = static_cast<float>(i) / static_cast<float>(ramp.size());
            auto clip = AudioClip::Create("ramp", ramp, 1, kRate);
            std::string why;
            auto mixer = CreateOpenAlMixer(1, kRate, &why);
            if (!mixer) {
                std::fprintf(stderr, "no OpenAL loopback here (%s)\n", why.c_str());
                // A skip raised in the child would not reach the parent, so a machine without the
                // loopback device ends with success here.
                std::exit(0);
            }
            VoiceSettings half;
            half.pitch = 0.5f;  // two output frames per clip frame
            mixer->Start(0, *clip, half);
            std::vector<float> out(2 * 2048);
            mixer->Render(out.data(), 2048);
            // Linear resampling climbs every frame; a point resampler repeats each value.
            int repeats = 0;
            for (int i = 257; i < 2000; ++i)
                repeats += out[2 * i] == out[2 * (i - 1)] ? 1 : 0;
            std::fprintf(stderr, "%d repeated frames\n", repeats);
            std::exit(repeats == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace sq
