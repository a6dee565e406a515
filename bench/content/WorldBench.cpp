#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "GameTypes.h"
#include "content/world/TerrainShape.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"

namespace sq {
namespace {

std::string AssetsDir()
{
    const char* dir = std::getenv("SQ_ASSETS");
    return dir ? dir : "assets";
}

// One level's ground: 89 x 89 samples of the "Forest" shape.
void BM_TerrainFill(benchmark::State& state)
{
    TerrainShape shape;
    shape.streamDepth = 1.6f;
    std::vector<float> samples;
    for (auto _ : state) {
        shape.Fill(samples);
        benchmark::DoNotOptimize(samples.data());
    }
}
BENCHMARK(BM_TerrainFill)->Unit(benchmark::kMicrosecond);

// The gameplay scene loaded for a level of each world, until its first
// frames have run: ground and props generated, navigation mesh baked.
// Arg 0..2: Forest, Snow, Story; the first iteration bakes, later ones may
// find the mesh in the cache.
void BM_GameplaySceneLoad(benchmark::State& state)
{
    static const char* kWorlds[] = {"Forest", "Snow", "Story"};
    const std::string world = kWorlds[state.range(0)];
    RegisterGameTypes();
    for (auto _ : state) {
        Engine engine{EngineOptions{AssetsDir(), 1}};
        std::string error;
        if (!SceneManager::ReadBuildList(AssetsDir(), &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        SceneManager::SetNextLoadOverrides({{"GameManager", "testMode", "true"},
                                            {"GameManager", "gameMode", "\"" + world + "\""},
                                            {"GameManager", "levelNo", "5"}});
        SceneManager::LoadScene(1);
        for (int i = 0; i < 3; ++i)
            engine.Frame(1.0f / 60);
        Time::timeScale = 1;
    }
}
BENCHMARK(BM_GameplaySceneLoad)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace sq
