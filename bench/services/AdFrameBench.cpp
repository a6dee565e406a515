#include <benchmark/benchmark.h>

#include "platform/core/Engine.h"
#include "platform/services/AdNetwork.h"
#include "platform/services/InterstitialAd.h"

namespace {

// What the ad SDK costs a frame: the hand-over to its thread and back, with
// a load in flight now and then.
void BM_FrameWithAdSdk(benchmark::State& state)
{
    sq::Engine engine;
    sq::InterstitialAd ad("ca-app-pub-3940256099942544/1033173712");
    int frame = 0;
    for (auto _ : state) {
        if (++frame % 60 == 0) ad.LoadAd({});
        engine.Frame(1.0f / 60);
    }
}
BENCHMARK(BM_FrameWithAdSdk);

}  // namespace
