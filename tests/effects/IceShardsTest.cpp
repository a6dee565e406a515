/*
 * Steps a real engine over a short burst of particles and checks, first while they live and then
 * after they end, that the shard objects match them in place, direction, size and visibility.
 */
#include <gtest/gtest.h>

#include <span>
#include <vector>

#include "effects/IceShards.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/particles/ParticlesTypes.h"

namespace sq {
namespace {

// Two flakes fall from 10 m for half a second; three shards carry them: two
// shown where the flakes are, pointing the way they fall (down), the third
// hidden; when the flakes end, every shard hides.
TEST(IceShardsTest, ShardsRideTheLiveFlakesAndHideWithoutOne)
{
    RegisterParticlesTypes();
    Engine engine;
    GameObject& fall = GameObject::Create("Icefall");
    fall.transform().setPosition({0, 10, 0});
    // Stays inactive until both components and the shard list are filled in, so neither starts on
    // half-set values.
    fall.SetActive(false);
    auto& flakes = fall.AddComponent<ParticleSystem>();
    flakes.main.looping = false;
    flakes.main.duration = 0.1f;
    // With no start speed only gravity moves the flakes, so their velocity is straight down and a
    // shard's up must be too.
    flakes.main.startSpeed = 0;
    flakes.main.startLifetime = 0.5f;
    flakes.main.startSize = 0.9f;
    flakes.main.gravityModifier = 1;
    flakes.main.simulationSpace = ParticleSystem::SimulationSpace::World;
    flakes.emission.rateOverTime = 0;
    flakes.emission.bursts = {{0, 2, 1, 0.01f}};
    flakes.shape.shapeType = ParticleSystem::ShapeType::Box;
    flakes.shape.boxSize = {3, 0.5f, 3};
    auto& shards = fall.AddComponent<IceShards>();
    shards.source = &flakes;
    shards.baseSize = 0.45f;
    for (int i = 0; i < 3; ++i) {
        GameObject& shard = GameObject::Create("Shard", &fall.transform());
        // Starts hidden, so a shard found active later was switched on during the run.
        shard.SetActive(false);
        shards.shards.emplace_back(&shard.transform());
    }
    fall.SetActive(true);

    // Six frames make 0.1 s, well inside the 0.5 s lifetime.
    for (int frame = 0; frame < 6; ++frame) engine.Frame(1.0f / 60);
    // Room for four, so a surplus flake shows in the count instead of being cut off at two.
    std::vector<Particle> live(4);
    live.resize(static_cast<size_t>(flakes.GetParticles(std::span<Particle>(live))));
    ASSERT_EQ(live.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const Transform& shard = *shards.shards[i];
        EXPECT_TRUE(shard.gameObject().activeSelf());
        EXPECT_LT(Vector3::Distance(shard.position(), live[i].position), 1e-4f);
        EXPECT_LT(live[i].velocity.y, 0.0f);  // falling
        EXPECT_LT(Vector3::Distance(shard.up(), Vector3::down()), 1e-3f);
        EXPECT_NEAR(shard.localScale().x, 2.0f, 1e-4f);  // 0.9 m flakes on 0.45 m shards
    }
    EXPECT_FALSE(shards.shards[2]->gameObject().activeSelf());

    // Thirty more frames bring the total to 0.6 s, past the lifetime.
    for (int frame = 0; frame < 30; ++frame) engine.Frame(1.0f / 60);
    for (const auto& shard : shards.shards) EXPECT_FALSE(shard->gameObject().activeSelf());
}

}  // namespace
}  // namespace sq
