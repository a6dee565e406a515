#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "GameTypes.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioClips.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavMeshBaker.h"
#include "platform/navigation/NavMeshSource.h"
#include "platform/navigation/NavMeshBuildSettings.h"
#include "platform/navigation/NavMeshGeometry.h"
#include "platform/navigation/NavMeshSurface.h"
#include "platform/reflect/Resources.h"
#include "platform/reflect/SceneFile.h"
#include "platform/storage/FileSystem.h"

// The gameplay scene's load, whole and step by step. The whole load is a
// fresh engine reading the scene for one level of a world and running its
// first three frames (ground and props generated, navigation mesh in place,
// the world's music and ambience started). "Cold" is the first load of a
// process on a fresh home: no generated clip made yet, no navigation mesh
// cached; "warm" is the next load of the same level.
namespace sq {
namespace {

const char* const kWorlds[] = {"Forest", "Snow", "Story"};

std::string AssetsDir()
{
    const char* dir = std::getenv("SQ_ASSETS");
    return dir ? dir : "assets";
}

std::string FreshCacheDir()
{
    static int serial = 0;
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("sq-loadbench-" + std::to_string(::getpid()) + "-" +
                                                  std::to_string(serial++));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

std::vector<SceneOverride> LevelOverrides(const std::string& world)
{
    return {{"GameManager", "testMode", "true"},
            {"GameManager", "gameMode", "\"" + world + "\""},
            {"GameManager", "levelNo", "5"}};
}

// Loads the gameplay scene for `world` into `engine` and runs three frames.
bool LoadInto(Engine& engine, benchmark::State& state, const std::string& world)
{
    std::string error;
    if (!SceneManager::ReadBuildList(AssetsDir(), &error)) {
        state.SkipWithError(error.c_str());
        return false;
    }
    SceneManager::SetNextLoadOverrides(LevelOverrides(world));
    SceneManager::LoadScene(1);
    for (int i = 0; i < 3; ++i)
        engine.Frame(1.0f / 60);
    Time::timeScale = 1;
    return true;
}

bool LoadLevel(benchmark::State& state, const std::string& world)
{
    Engine engine{EngineOptions{AssetsDir(), 1}};
    return LoadInto(engine, state, world);
}

// Arg: 0..2 Forest, Snow, Story. Every iteration starts cold.
void BM_SceneLoadCold(benchmark::State& state)
{
    const std::string world = kWorlds[state.range(0)];
    RegisterGameTypes();
    for (auto _ : state) {
        state.PauseTiming();
        NavMesh::SetCacheDirectory(FreshCacheDir());
        AudioClips::ForgetGenerated();
        state.ResumeTiming();
        if (!LoadLevel(state, world)) return;
    }
    NavMesh::SetCacheDirectory("");
}
BENCHMARK(BM_SceneLoadCold)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same level again: clips made and the navigation mesh cached by a first
// load outside the timing.
void BM_SceneLoadWarm(benchmark::State& state)
{
    const std::string world = kWorlds[state.range(0)];
    RegisterGameTypes();
    NavMesh::SetCacheDirectory(FreshCacheDir());
    AudioClips::ForgetGenerated();
    if (!LoadLevel(state, world)) return;
    for (auto _ : state) {
        if (!LoadLevel(state, world)) return;
    }
    NavMesh::SetCacheDirectory("");
}
BENCHMARK(BM_SceneLoadWarm)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- steps ----------------------------------------------------------------

// Reading the scene file and every prefab file it builds, each once (as a
// build does): JSON text to a tree only.
void BM_StepParse(benchmark::State& state)
{
    size_t bytes = 0, files = 0;
    for (auto _ : state) {
        bytes = files = 0;
        std::set<std::string> seen;
        std::vector<std::string> todo{AssetsDir() + "/scenes/NewZembrova.scene"};
        while (!todo.empty()) {
            const std::string file = todo.back();
            todo.pop_back();
            if (!seen.insert(file).second) continue;
            std::string text;
            if (!FileSystem::ReadAllText(file, text)) continue;
            bytes += text.size();
            ++files;
            const nlohmann::json doc = nlohmann::json::parse(text);
            std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& j) {
                if (j.is_object()) {
                    // Instances name a prefab beside their own members; scatter kinds name one too.
                    if (auto it = j.find("prefab"); it != j.end() && it->is_string())
                        todo.push_back(AssetsDir() + "/resources/" + it->get<std::string>() + ".prefab");
                    for (const auto& v : j) walk(v);
                } else if (j.is_array()) {
                    for (const auto& v : j) walk(v);
                }
            };
            walk(doc);
        }
    }
    state.counters["files"] = static_cast<double>(files);
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_StepParse)->Unit(benchmark::kMillisecond);

// Building the scene's objects from its file (parse included), without
// activating them: no ground, no props, no frame.
void BM_StepBuild(benchmark::State& state)
{
    RegisterGameTypes();
    for (auto _ : state) {
        state.PauseTiming();
        {
            Engine engine{EngineOptions{AssetsDir(), 1}};
            state.ResumeTiming();
            std::string error;
            if (!SceneFile::Build(AssetsDir() + "/scenes/NewZembrova.scene", LevelOverrides("Forest"), &error)) {
                state.SkipWithError(error.c_str());
                return;
            }
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StepBuild)->Unit(benchmark::kMillisecond);

// Making every generated clip once, from scratch.
void BM_StepSounds(benchmark::State& state)
{
    RegisterGameTypes();
    const std::vector<std::string> names = AudioClips::GeneratorNames();
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        AudioClips::ForgetGenerated();
        Engine engine{EngineOptions{AssetsDir(), 1}};
        state.ResumeTiming();
        seconds = 0;
        for (const std::string& name : names) {
            const AudioClip* clip = AudioClips::Load(name);
            if (clip) seconds += clip->length();
        }
    }
    state.counters["clips"] = static_cast<double>(names.size());
    state.counters["audio_s"] = seconds;
}
BENCHMARK(BM_StepSounds)->Unit(benchmark::kMillisecond)->Iterations(2);

// One level's ground and props: the height field filled, the terrain mesh
// built and the props scattered, as a level does when it first activates.
void BM_StepGround(benchmark::State& state)
{
    const std::string prefab = std::string("worlds/") + kWorlds[state.range(0)] + "Ground";
    RegisterGameTypes();
    Engine engine{EngineOptions{AssetsDir(), 1}};
    const GameObject* original = Resources::Load(prefab);
    if (!original) {
        state.SkipWithError("no ground prefab");
        return;
    }
    for (auto _ : state) {
        GameObject& ground = Instantiate(*original);
        state.PauseTiming();
        DestroyImmediate(ground);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StepGround)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The navigation bake of a loaded level from its sources (no cache).
void BM_StepNavigation(benchmark::State& state)
{
    const std::string world = kWorlds[state.range(0)];
    RegisterGameTypes();
    Engine engine{EngineOptions{AssetsDir(), 1}};
    if (!LoadInto(engine, state, world)) return;
    NavMeshGeometry geometry;
    for (const NavMeshSource* source : GameObject::FindObjectsOfType<NavMeshSource>())
        source->AppendGeometry(geometry);
    const std::vector<NavMeshSurface*> surfaces = GameObject::FindObjectsOfType<NavMeshSurface>();
    const NavMeshBuildSettings settings = surfaces.empty() ? NavMeshBuildSettings{} : surfaces[0]->settings();
    size_t tiles = 0;
    for (auto _ : state) {
        NavMeshTiles baked = NavMeshBaker::Bake(geometry, settings);
        tiles = baked.tiles.size();
        benchmark::DoNotOptimize(baked.tiles.data());
    }
    state.counters["tiles"] = static_cast<double>(tiles);
}
BENCHMARK(BM_StepNavigation)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace sq
