// What the frame costs per component Update, per timed-sequence resume and
// per delayed call. Each iteration is one whole Engine::Frame; the figure
// that matters is the per-item counter, which spreads the frame over the
// items it served.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Coroutine.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {
namespace {

constexpr float kDelta = 1.0f / 60;

class Spinner : public Component {
public:
    static void Reflect(Reflector& r) { r.Operation("Tick", &Spinner::Tick); }

    void Update() override { angle += Time::deltaTime; }
    void Tick() { ++ticks; }
    Coroutine EveryFrame()
    {
        for (;;) {
            ++ticks;
            co_await NextFrame{};
        }
    }

    float angle = 0;
    int ticks = 0;
};

// A component that only hosts sequences and delayed calls; its hooks are the base's.
class Host : public Component {
public:
    static void Reflect(Reflector& r) { r.Operation("Tick", &Host::Tick); }
    void Tick() { ++ticks; }
    Coroutine EveryFrame()
    {
        for (;;) {
            ++ticks;
            co_await NextFrame{};
        }
    }
    int ticks = 0;
};

// On a shared machine the other programs only ever add time: with
// --benchmark_repetitions the least of the runs is the frame's own cost.
double Least(const std::vector<double>& runs)
{
    return runs.empty() ? 0 : *std::min_element(runs.begin(), runs.end());
}

void PerItem(benchmark::State& state, int64_t items)
{
    state.SetItemsProcessed(state.iterations() * items);
    state.counters["per_item"] =
        benchmark::Counter(static_cast<double>(items),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// One object and one component each; Update, then LateUpdate (not overridden).
void BM_UpdateDispatch(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Engine engine;
    // Fixed steps are a pass of their own; keep them out of this figure.
    Time::fixedDeltaTime = 1e9f;
    for (int i = 0; i < n; ++i)
        GameObject::Create("spinner").AddComponent<Spinner>();
    engine.Frame(kDelta);  // every Start runs here, outside the measurement
    for (auto _ : state)
        engine.Frame(kDelta);
    PerItem(state, n);
}
BENCHMARK(BM_UpdateDispatch)->Arg(1000)->Arg(10000)->ComputeStatistics("least", Least);

// The same world with fixed steps due (five frames in six at 1/60 s): what a real frame costs.
void BM_FrameWithFixedSteps(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Engine engine;
    for (int i = 0; i < n; ++i)
        GameObject::Create("spinner").AddComponent<Spinner>();
    engine.Frame(kDelta);
    for (auto _ : state)
        engine.Frame(kDelta);
    PerItem(state, n);
}
BENCHMARK(BM_FrameWithFixedSteps)->Arg(10000)->ComputeStatistics("least", Least);

// Many sequences, a hundred per host, each resumed once per frame.
void BM_SequenceResume(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    constexpr int kPerHost = 100;
    Engine engine;
    Time::fixedDeltaTime = 1e9f;
    for (int i = 0; i < n / kPerHost; ++i) {
        Host& host = GameObject::Create("host").AddComponent<Host>();
        for (int j = 0; j < kPerHost; ++j)
            host.StartCoroutine(host.EveryFrame());
    }
    engine.Frame(kDelta);
    for (auto _ : state)
        engine.Frame(kDelta);
    PerItem(state, n);
}
BENCHMARK(BM_SequenceResume)->Arg(10000)->ComputeStatistics("least", Least);

// Repeating delayed calls with a rate below a frame: each is due every frame.
void BM_DelayedCall(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    constexpr int kPerHost = 100;
    Engine engine;
    Time::fixedDeltaTime = 1e9f;
    for (int i = 0; i < n / kPerHost; ++i) {
        Host& host = GameObject::Create("host").AddComponent<Host>();
        for (int j = 0; j < kPerHost; ++j)
            host.InvokeRepeating("Tick", 0, 1e-4f);
    }
    engine.Frame(kDelta);
    for (auto _ : state)
        engine.Frame(kDelta);
    PerItem(state, n);
}
BENCHMARK(BM_DelayedCall)->Arg(10000)->ComputeStatistics("least", Least);

// One frame's deferred destroys in a big scene: n objects in parents of five
// (a parent and four parts, as an animal's merged parts hang under it), of
// which one part in four per parent dies in the frame (n/5 destroys). The
// per-item figure is one destroy. Building the scene is outside the
// measurement.
void BM_DestroyManyInBigScene(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    constexpr int kGroup = 5;
    Time::fixedDeltaTime = 1e9f;
    int64_t destroyed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            Engine engine;
            std::vector<GameObject*> doomed;
            for (int i = 0; i < n / kGroup; ++i) {
                GameObject& parent = GameObject::Create("parent");
                for (int j = 1; j < kGroup; ++j) {
                    GameObject& part = GameObject::Create("part", &parent.transform());
                    if (j == 2) doomed.push_back(&part);
                }
            }
            engine.Frame(kDelta);
            for (GameObject* go : doomed)
                Destroy(go);
            state.ResumeTiming();
            engine.Frame(kDelta);
            state.PauseTiming();
            destroyed = static_cast<int64_t>(doomed.size());
        }
        state.ResumeTiming();
    }
    PerItem(state, destroyed);
}
BENCHMARK(BM_DestroyManyInBigScene)->Arg(50000)->Unit(benchmark::kMillisecond)->ComputeStatistics("least", Least);

}  // namespace
}  // namespace sq
