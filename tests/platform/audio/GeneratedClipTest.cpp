#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioClips.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/AudioTypes.h"
#include "platform/audio/ClipWorkers.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Mathf.h"

namespace sq {
namespace {

constexpr float kFrame = 1.0f / 60;

// A 440 Hz sine of amplitude 0.5, 0.2 s, mono at 48 kHz.
AudioSamples Sine()
{
    AudioSamples s;
    s.frequency = 48000;
    s.data.resize(9600);
    for (size_t i = 0; i < s.data.size(); ++i)
        s.data[i] = 0.5f * std::sin(static_cast<float>(i) * 2 * Mathf::PI * 440 / 48000);
    return s;
}

// Keeps the test's worker count and gives the process its own back after.
class WorkerCount {
public:
    explicit WorkerCount(int count) : before_(ClipWorkers::threadCount()) { ClipWorkers::SetThreadCount(count); }
    ~WorkerCount() { ClipWorkers::SetThreadCount(before_); }

private:
    int before_;
};

// What the mixer renders over three frames of one source playing `clip`
// (the generated "gen_sine" when null) in a fresh engine.
std::vector<float> ThreeFramesOf(AudioSystem::MixerKind kind, bool generated, bool* readyAtPlay = nullptr)
{
    Engine engine(EngineOptions{"", 0});
    RegisterAudioTypes();
    engine.Install(SubsystemSlot::Audio, std::make_unique<AudioSystem>(kind));
    std::vector<float> captured;
    AudioSystem::Get().SetCaptureBuffer(&captured);
    GameObject::Create("Listener").AddComponent<AudioListener>();
    AudioClip* clip = generated ? AudioClips::Load("gen_sine") : AudioClips::Add(AudioClip::Create("sine", Sine()));
    auto& source = GameObject::Create("Source").AddComponent<AudioSource>();
    source.clip = clip;
    source.Play();
    if (readyAtPlay) *readyAtPlay = clip->ready();
    EXPECT_TRUE(source.isPlaying());
    for (int i = 0; i < 3; ++i)
        engine.Frame(kFrame);
    EXPECT_TRUE(clip->ready());
    AudioSystem::Get().SetCaptureBuffer(nullptr);
    return captured;
}

// With no worker to make it ahead, the clip is made at its first mix, and
// what is heard is exactly what a clip made beforehand sounds like.
TEST(GeneratedClipTest, SoundsFromTheFirstMixExactlyAsAClipMadeBefore)
{
    WorkerCount none(0);
    AudioClips::RegisterGenerator("gen_sine", Sine);
    for (AudioSystem::MixerKind kind : {AudioSystem::MixerKind::Internal, AudioSystem::MixerKind::Automatic}) {
        SCOPED_TRACE(static_cast<int>(kind));
        AudioClips::ForgetGenerated();
        bool readyAtPlay = true;
        const std::vector<float> generated = ThreeFramesOf(kind, true, &readyAtPlay);
        EXPECT_FALSE(readyAtPlay);
        const std::vector<float> made = ThreeFramesOf(kind, false);
        ASSERT_EQ(generated.size(), 3u * 800 * 2);
        EXPECT_EQ(generated, made);
        // A centred 0.5 sine: the internal mixer's left channel peaks at 0.5 * 0.7071
        // (OpenAL Soft pans by its own law).
        float peak = 0;
        for (size_t i = 0; i < generated.size(); i += 2) peak = std::max(peak, std::abs(generated[i]));
        if (kind == AudioSystem::MixerKind::Internal) {
            EXPECT_NEAR(peak, 0.354f, 0.001f);
        }
        EXPECT_GT(peak, 0.25f);
    }
}

// Samples are made once for the whole process, again only when forgotten
// or when the generator is replaced.
TEST(GeneratedClipTest, MadeOncePerProcessUntilForgottenOrReplaced)
{
    WorkerCount some(2);
    int calls = 0;
    AudioClips::RegisterGenerator("gen_count", [&calls] {
        ++calls;
        return AudioSamples{std::vector<float>(480, 0.25f), 1, 48000};
    });
    const float* first = nullptr;
    for (int run = 0; run < 2; ++run) {
        Engine engine(EngineOptions{"", 0});
        const AudioClip* clip = AudioClips::Load("gen_count");
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->name, "gen_count");
        EXPECT_EQ(clip->samples(), 480);
        EXPECT_FLOAT_EQ(clip->length(), 0.01f);
        if (run == 0) first = clip->data().data();
        EXPECT_EQ(clip->data().data(), first);  // one copy, shared by both engines
    }
    EXPECT_EQ(calls, 1);

    AudioClips::ForgetGenerated();
    {
        Engine engine(EngineOptions{"", 0});
        EXPECT_EQ(AudioClips::Load("gen_count")->data().front(), 0.25f);
    }
    EXPECT_EQ(calls, 2);

    AudioClips::RegisterGenerator("gen_count", [] { return AudioSamples{std::vector<float>(96, 0.75f), 1, 48000}; });
    Engine engine(EngineOptions{"", 0});
    EXPECT_EQ(AudioClips::Load("gen_count")->samples(), 96);
    EXPECT_EQ(AudioClips::Load("gen_count")->data().front(), 0.75f);
    EXPECT_EQ(calls, 2);
}

// A generator that makes nothing usable: one error line naming the clip when
// it is first read, and a clip of one silent sample that plays as silence.
TEST(GeneratedClipTest, FailedGeneratorLogsOnceAndPlaysSilence)
{
    struct Case {
        const char* name;
        AudioSamples samples;
        const char* why;
    } cases[] = {
        {"gen_empty", {{}, 1, 48000}, "no samples"},
        {"gen_five_channels", {std::vector<float>(10, 0.5f), 5, 48000}, "5 channels"},
        {"gen_no_rate", {std::vector<float>(10, 0.5f), 1, 0}, "sample rate 0 Hz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioClips::RegisterGenerator(c.name, [s = c.samples] { return s; });
        Engine engine(EngineOptions{"", 0});
        RegisterAudioTypes();
        engine.Install(SubsystemSlot::Audio, std::make_unique<AudioSystem>(AudioSystem::MixerKind::Internal));
        MemoryLogSink log;
        GameObject::Create("Listener").AddComponent<AudioListener>();
        AudioClip* clip = AudioClips::Load(c.name);
        ASSERT_TRUE(clip);
        auto& source = GameObject::Create("Source").AddComponent<AudioSource>();
        source.clip = clip;
        source.Play();
        engine.Frame(kFrame);
        EXPECT_EQ(clip->samples(), 1);
        EXPECT_EQ(clip->data().front(), 0.0f);
        EXPECT_EQ(AudioSystem::Get().lastFrameRms(), 0.0f);
        ASSERT_EQ(log.entries.size(), 1u);
        EXPECT_EQ(log.entries[0].type, LogType::Error);
        EXPECT_NE(log.entries[0].message.find(c.name), std::string::npos) << log.entries[0].message;
        EXPECT_NE(log.entries[0].message.find(c.why), std::string::npos) << log.entries[0].message;
    }
}

// Every job runs exactly once, also when the loop runs inside a worker's task.
TEST(ClipWorkersTest, ForEachRunsEveryJobOnceOnAnyNumberOfThreads)
{
    for (int threads : {0, 1, 3}) {
        SCOPED_TRACE(threads);
        WorkerCount count(threads);
        std::vector<std::atomic<int>> runs(100);
        EXPECT_TRUE(ClipWorkers::ForEach(runs.size(), [&](size_t i) { ++runs[i]; }));
        for (size_t i = 0; i < runs.size(); ++i) EXPECT_EQ(runs[i].load(), 1) << i;
        if (threads == 0) continue;
        std::atomic<bool> finished{false};
        std::vector<std::atomic<int>> nested(50);
        ClipWorkers::Post([&] {
            EXPECT_TRUE(ClipWorkers::ForEach(nested.size(), [&](size_t i) { ++nested[i]; }));
            finished = true;
        });
        while (!finished) std::this_thread::yield();
        for (size_t i = 0; i < nested.size(); ++i) EXPECT_EQ(nested[i].load(), 1) << i;
    }
}

}  // namespace
}  // namespace sq
