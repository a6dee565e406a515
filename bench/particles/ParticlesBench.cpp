#include <benchmark/benchmark.h>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/particles/ParticleWorld.h"
#include "platform/particles/ParticlesTypes.h"
#include "platform/physics/BoxCollider.h"

namespace sq {
namespace {

constexpr float kDt = 1.0f / 60;
constexpr int kParticles = 10'000;

// 10,000 live particles in one system, sprayed upward from a sphere 2 m
// above the ground and falling under gravity, long-lived so that the count
// holds for the whole run. With collision, every particle casts its ray
// against a ground box each step, and once the spray comes down most of them
// hit it and bounce.
void SimulateOneFrame(benchmark::State& state, bool collide)
{
    Engine engine;
    RegisterParticlesTypes();
    if (collide) {
        GameObject& ground = GameObject::Create("Ground");
        ground.transform().setPosition({0, -0.5f, 0});
        ground.AddComponent<BoxCollider>().size = {100, 1, 100};
    }
    GameObject& go = GameObject::Create("Spray");
    go.transform().setPosition({0, 2, 0});
    go.transform().setEulerAngles({-90, 0, 0});
    auto& ps = go.AddComponent<ParticleSystem>();
    ps.main.maxParticles = kParticles;
    ps.main.startLifetime = 1e5f;
    ps.main.startSpeed = 4;
    ps.main.startSize = 0.1f;
    ps.main.gravityModifier = 1;
    ps.main.simulationSpace = ParticleSystem::SimulationSpace::World;
    ps.emission.rateOverTime = 0;
    ps.shape.shapeType = ParticleSystem::ShapeType::Sphere;
    ps.shape.radius = 0.5f;
    ps.collision.enabled = collide;
    ps.collision.bounce = 0.5f;
    ps.Emit(kParticles);
    engine.Frame(kDt);  // the physics world syncs its colliders for queries once per frame

    ParticleWorld& world = ParticleWorld::Get();
    for (auto _ : state) {
        world.Advance(kDt, kDt);
        benchmark::ClobberMemory();
    }
    if (ps.particleCount() != kParticles) state.SkipWithError("particles died during the run");
    state.counters["particles"] = ps.particleCount();
}

void BM_Particles10kFrame(benchmark::State& state)
{
    SimulateOneFrame(state, false);
}
void BM_Particles10kFrameGroundCollision(benchmark::State& state)
{
    SimulateOneFrame(state, true);
}

BENCHMARK(BM_Particles10kFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Particles10kFrameGroundCollision)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sq
