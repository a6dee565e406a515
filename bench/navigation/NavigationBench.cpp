// What the navigation step costs per frame with a crowd on the move, and
// what baking a level's mesh costs (the figure that decides whether a baked
// mesh is worth keeping on disk).

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshBaker.h"
#include "platform/navigation/NavMeshGeometry.h"
#include "platform/navigation/NavMeshSource.h"
#include "platform/navigation/NavMeshSurface.h"
#include "platform/navigation/NavigationWorld.h"

namespace sq {
namespace {

constexpr float kDelta = 1.0f / 60;

// A level-sized field: rolling terrain with crates scattered over it.
void Level(float side, int resolution, int crates)
{
    GameObject& ground = GameObject::Create("Terrain");
    ground.transform().setPosition({-side / 2, 0, -side / 2});
    auto& terrain = ground.AddComponent<NavMeshSource>();
    terrain.shape = NavMeshSourceShape::Terrain;
    terrain.resolution = resolution;
    terrain.size = {side, 4, side};
    for (int z = 0; z < resolution; ++z) {
        for (int x = 0; x < resolution; ++x) {
            const float u = static_cast<float>(x) / static_cast<float>(resolution - 1);
            const float v = static_cast<float>(z) / static_cast<float>(resolution - 1);
            terrain.heights.push_back(0.5f + 0.25f * std::sin(u * 9.0f) * std::cos(v * 7.0f));
        }
    }
    Random::InitState(7);
    for (int i = 0; i < crates; ++i) {
        GameObject& crate = GameObject::Create("Crate");
        crate.transform().setPosition(
            {Random::Range(-side / 2.5f, side / 2.5f), 2, Random::Range(-side / 2.5f, side / 2.5f)});
        crate.transform().setEulerAngles({0, Random::Range(0.0f, 90.0f), 0});
        auto& box = crate.AddComponent<NavMeshSource>();
        box.size = {Random::Range(1.0f, 5.0f), 6, Random::Range(1.0f, 5.0f)};
        box.walkable = false;
    }
    GameObject::Create("Navigation").AddComponent<NavMeshSurface>();
}

Vector3 Anywhere(float spread)
{
    return {Random::Range(-spread, spread), 0, Random::Range(-spread, spread)};
}

// n agents with destinations all over a level whose size grows with the
// crowd (about 50 m^2 per agent, crates among them). Agents that arrive get a
// new destination with the clock stopped, so the crowd stays on the move.
struct Crowd {
    Engine engine;
    std::vector<NavMeshAgent*> agents;
    float spread = 0;

    Crowd(int n, float side, ObstacleAvoidanceType avoidance)
    {
        Time::fixedDeltaTime = 1e9f;  // no fixed steps: nothing else runs in the frame
        Level(side, 129, static_cast<int>(side * side / 400));
        spread = side * 0.45f;
        for (int i = 0; i < n; ++i) {
            GameObject& go = GameObject::Create("Agent");
            go.transform().setPosition(Anywhere(spread));
            auto& agent = go.AddComponent<NavMeshAgent>();
            agent.stoppingDistance = 1;
            agent.obstacleAvoidanceType = avoidance;
            agents.push_back(&agent);
        }
        for (NavMeshAgent* a : agents)
            a->SetDestination(Anywhere(spread));
        for (int i = 0; i < 30; ++i)
            engine.Frame(kDelta);  // paths planned, everyone under way
    }

    void Run(benchmark::State& state)
    {
        int frame = 0;
        for (auto _ : state) {
            engine.Frame(kDelta);
            if (++frame % 64 == 0) {
                state.PauseTiming();
                for (NavMeshAgent* a : agents) {
                    if (a->remainingDistance() <= a->stoppingDistance) a->SetDestination(Anywhere(spread));
                }
                state.ResumeTiming();
            }
        }
        int moving = 0;
        for (NavMeshAgent* a : agents)
            moving += a->velocity().sqrMagnitude() > 0.01f ? 1 : 0;
        state.counters["moving"] = moving;
    }
};

// One navigation step: the crowd update, then every transform moved and turned.
void BM_CrowdUpdate(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Crowd crowd(n, std::sqrt(50.0f * static_cast<float>(n)),
                static_cast<ObstacleAvoidanceType>(state.range(1)));
    crowd.Run(state);
}
BENCHMARK(BM_CrowdUpdate)
    ->ArgNames({"agents", "avoidance"})
    ->Args({100, static_cast<int>(ObstacleAvoidanceType::GoodQuality)})
    ->Args({1000, static_cast<int>(ObstacleAvoidanceType::GoodQuality)})
    ->Args({1000, static_cast<int>(ObstacleAvoidanceType::LowQuality)})
    ->Args({1000, static_cast<int>(ObstacleAvoidanceType::MedQuality)})
    ->Args({1000, static_cast<int>(ObstacleAvoidanceType::HighQuality)})
    ->Unit(benchmark::kMicrosecond);

// The same step with the whole crowd packed into 120 x 120 m (14 m^2 each):
// every agent has its full six neighbours to steer around.
void BM_CrowdUpdateDense(benchmark::State& state)
{
    Crowd crowd(static_cast<int>(state.range(0)), 120, ObstacleAvoidanceType::GoodQuality);
    crowd.Run(state);
}
BENCHMARK(BM_CrowdUpdateDense)->ArgName("agents")->Arg(1000)->Unit(benchmark::kMicrosecond);

// The animals' case: every agent follows one moving target (the snake,
// circling the middle of the level), asking for it by SetDestination every
// frame and reading its remaining distance, as a chasing animal does.
void BM_FollowMovingTarget(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Crowd crowd(n, std::sqrt(50.0f * static_cast<float>(n)), ObstacleAvoidanceType::GoodQuality);
    const float circle = crowd.spread * 0.3f;
    float angle = 0;
    float remaining = 0;
    for (auto _ : state) {
        angle += kDelta * 0.5f;  // the target walks at about a third of the level across per minute
        const Vector3 target{circle * std::cos(angle), 0, circle * std::sin(angle)};
        for (NavMeshAgent* a : crowd.agents) {
            a->SetDestination(target);
            remaining += a->remainingDistance();
        }
        crowd.engine.Frame(kDelta);
    }
    benchmark::DoNotOptimize(remaining);
    int moving = 0;
    for (NavMeshAgent* a : crowd.agents)
        moving += a->velocity().sqrMagnitude() > 0.01f ? 1 : 0;
    state.counters["moving"] = moving;
}
BENCHMARK(BM_FollowMovingTarget)->ArgName("agents")->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// A whole bake of a 200 m level: 257 x 257 terrain samples and 60 crates,
// its tiles baked by one thread and by four (what a load uses).
void BM_BakeLevel(benchmark::State& state)
{
    Engine engine;
    Level(200, 257, 60);
    NavMeshGeometry geometry;
    for (NavMeshSource* s : GameObject::FindObjectsOfType<NavMeshSource>())
        s->AppendGeometry(geometry);
    NavMeshBakeOptions options;
    options.threads = static_cast<int>(state.range(0));
    size_t tiles = 0;
    for (auto _ : state)
        tiles = NavMeshBaker::Bake(geometry, {}, options).tiles.size();
    state.counters["tiles"] = static_cast<double>(tiles);
}
BENCHMARK(BM_BakeLevel)->ArgName("threads")->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(5);

// One crate of that level broken during play: the bake on the worker keeps
// every tile the crate did not touch.
void BM_RebakeOneCrate(benchmark::State& state)
{
    Engine engine;
    Level(200, 257, 60);
    std::vector<NavMeshSource*> sources = GameObject::FindObjectsOfType<NavMeshSource>();
    auto gather = [&](const NavMeshSource* without) {
        NavMeshGeometry geometry;
        for (NavMeshSource* s : sources) {
            if (s != without) s->AppendGeometry(geometry);
        }
        return geometry;
    };
    const NavMeshTiles whole = NavMeshBaker::Bake(gather(nullptr), {});
    const NavMeshGeometry broken = gather(sources.back());
    NavMeshBakeOptions options;
    options.previous = &whole;
    for (auto _ : state)
        benchmark::DoNotOptimize(NavMeshBaker::Bake(broken, {}, options));
}
BENCHMARK(BM_RebakeOneCrate)->Unit(benchmark::kMillisecond);

// The same level's mesh read back from the cache: geometry gathered and
// hashed, the file read and checked, the tiles put together.
void BM_LoadCachedLevel(benchmark::State& state)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "sq-navmesh-bench-cache";
    std::filesystem::remove_all(dir);
    NavMesh::SetCacheDirectory(dir.string());
    {
        Engine engine;
        Level(200, 257, 60);
        NavMeshSurface& surface = *GameObject::Find("Navigation")->GetComponent<NavMeshSurface>();
        // Two settings, both baked and kept first; then every iteration
        // switches to the other, which is never the mesh in memory.
        surface.cellHeight = 0.1001f;
        surface.BuildNavMesh();
        surface.cellHeight = 0.1f;
        surface.BuildNavMesh();
        bool other = true;
        for (auto _ : state) {
            surface.cellHeight = other ? 0.1001f : 0.1f;
            other = !other;
            surface.BuildNavMesh();
        }
        state.counters["tiles"] = NavigationWorld::Get().tileCount();
        uintmax_t bytes = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            bytes += e.file_size();
        state.counters["file_kB"] = static_cast<double>(bytes) / 2 / 1024;
    }
    NavMesh::SetCacheDirectory("");
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LoadCachedLevel)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sq
