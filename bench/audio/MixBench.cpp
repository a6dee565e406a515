/*
 * Times one audio frame with as many sources playing as the voice limit, for two mixer kinds. Both
 * benchmarks hand their kind to one shared routine, so scene and timed loop are identical and the
 * figures compare directly. Engine, listener, the shared clip and the sources are set up before
 * timing starts.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioClips.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Mathf.h"
#include "platform/core/Transform.h"

namespace sq {
namespace {

// A full pool of looping 3D voices spread around the listener, each at its own
// pitch so every one is resampled, mixed for one 60 Hz frame (800 samples).
void MixOneFrame(benchmark::State& state, AudioSystem::MixerKind kind)
{
    Engine engine;
    // Installed before Get() and before the listener and sources are created, so they all meet the
    // chosen mixer.
    engine.Install(SubsystemSlot::Audio, std::make_unique<AudioSystem>(kind));
    AudioSystem& audio = AudioSystem::Get();
    GameObject::Create("Listener").AddComponent<AudioListener>();

    std::vector<float> samples(48000);
    // One second of mono sine: 0.0576 rad per sample at 48000 Hz is about 440 Hz.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.3f * std::sin(static_cast<float>(i) * 0.0576f);
    AudioClip* clip = AudioClips::Add(AudioClip::Create("tone", std::move(samples), 1, 48000));

    for (int i = 0; i < AudioSystem::kMaxVoices; ++i) {
        GameObject& go = GameObject::Create("Voice");
        const float angle = i * (2 * Mathf::PI / AudioSystem::kMaxVoices);
        // A ring of radius 8, with z drifting by 0.5 per voice: voice 10 sits 5 units further
        // along.
        go.transform().setPosition({8 * std::cos(angle), 0, 8 * std::sin(angle) + 0.5f * i});
        auto& source = go.AddComponent<AudioSource>();
        source.clip = clip;
        source.loop = true;
        source.spatialBlend = 1;
        source.pitch = 0.8f + 0.01f * i;
        source.Play();
    }
    for (auto _ : state) {
        audio.LateFrame(1.0f / 60);
        benchmark::DoNotOptimize(audio.lastFrameRms());
    }
    state.counters["voices"] = audio.activeVoiceCount();
    // The name comes from the audio system, not from the requested kind.
    state.SetLabel(audio.mixerName());
}

void BM_Mix64VoicesOpenAl(benchmark::State& state)
{
    MixOneFrame(state, AudioSystem::MixerKind::Automatic);
}
void BM_Mix64VoicesInternal(benchmark::State& state)
{
    MixOneFrame(state, AudioSystem::MixerKind::Internal);
}

BENCHMARK(BM_Mix64VoicesOpenAl)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
// Five runs, reported only as aggregates such as mean and deviation.
BENCHMARK(BM_Mix64VoicesInternal)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace sq
