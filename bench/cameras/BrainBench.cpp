#include <benchmark/benchmark.h>

#include "platform/cameras/CameraBrain.h"
#include "platform/cameras/CameraTypes.h"
#include "platform/cameras/FreeLookCamera.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace {

// A frame of a level: a free-look camera orbiting its target, with a brain
// and a set of standby virtual cameras the brain must look through.
void BM_BrainFrame(benchmark::State& state)
{
    sq::RegisterCameraTypes();
    sq::Engine engine;
    auto& main = sq::GameObject::Create("Main Camera");
    main.AddComponent<sq::CameraBrain>();
    auto& target = sq::GameObject::Create("Snake");
    auto& look = sq::GameObject::Create("FreeLook").AddComponent<sq::FreeLookCamera>();
    look.follow = &target.transform();
    look.priority = 20;
    for (int i = 0; i < state.range(0); ++i)
        sq::GameObject::Create("Standby").AddComponent<sq::FreeLookCamera>();
    for (auto _ : state) {
        target.transform().Translate({0.01f, 0, 0});
        engine.Frame(1.0f / 60);
    }
}
BENCHMARK(BM_BrainFrame)->Arg(0)->Arg(16);

}  // namespace
