/*
 * Checks what happens when particles strike a box collider: who is told, how often, and what the
 * hit costs the particle. Each test puts a collider on the +Z axis, builds a system with
 * MakeSystem, runs a fixed number of frames, then reads what the listeners counted or recorded and
 * what became of the particles. Listeners are attached before the first frame so that they miss no
 * hit. Two of the tests send several particles into one collider in a single step, where a report
 * may destroy the system or many hits must merge into one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ParticleTestKit.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/particles/ParticlesTypes.h"
#include "platform/physics/BoxCollider.h"

namespace sq {
namespace {

using namespace testkit;

// Also used as a bit index: 1 << 8 is the wall's bit in a collidesWith mask.
constexpr int kWallLayer = 8;

// hits and survives are separate because a hit need not kill: with lifetimeLoss 0 the particle
// bounces and lives on.
struct HitCase {
    const char* name;
    float lifetimeLoss;
    int32_t collidesWith;
    bool hits;
    bool survives;
};

class ParticleCollision : public ::testing::Test, public ::testing::WithParamInterface<HitCase> {
protected:
    void SetUp() override { RegisterParticlesTypes(); }
    // Built anew for each case, and before SetUp runs.
    Engine engine;
};

// One particle flies along +Z at 10 m/s toward a wall 3 m away and has half
// a second to get there and, if it bounces, back toward where it started.
TEST_P(ParticleCollision, AHitIsToldToBothObjectsOnceAndCostsLifetimeOrBounces)
{
    const HitCase& c = GetParam();
    GameObject& wall = GameObject::Create("Wall");
    wall.layer = kWallLayer;
    wall.transform().setPosition({0, 0, 3});
    // Centred on z = 3 and 0.5 m deep, so the near face is at 3 - 0.25 = 2.75.
    wall.AddComponent<BoxCollider>().size = {2, 2, 0.5f};
    auto& wallLog = wall.AddComponent<CollisionRecorder>();

    ParticleSystem& ps = MakeSystem("Fireball", [&](ParticleSystem& s) {
        s.main.startSpeed = 10;
        s.main.startSize = 0.2f;
        s.emission.bursts = {{0, 1, 1, 0.01f}};
        s.collision.enabled = true;
        s.collision.collidesWith = c.collidesWith;
        // A bounce of 1 keeps the full speed, so 10 m/s toward the wall becomes -10 on the way
        // back.
        s.collision.bounce = 1;
        s.collision.lifetimeLoss = c.lifetimeLoss;
        s.collision.sendCollisionMessages = true;
    });
    auto& ownLog = ps.gameObject().AddComponent<CollisionRecorder>();

    // The particle appears in the first step, so it flies for about 29/60 s. Unhindered that takes
    // it to z = 4.8; bounced at about 2.75 it has some 2.1 m left and ends near 0.7.
    Frames(engine, 30);
    const auto particles = Particles(ps);
    EXPECT_EQ(ownLog.hits, c.hits ? std::vector<std::string>{"Wall"} : std::vector<std::string>{});
    EXPECT_EQ(wallLog.hits, c.hits ? std::vector<std::string>{"Fireball"} : std::vector<std::string>{});
    // Must be an ASSERT, since the checks below index particles[0].
    ASSERT_EQ(particles.size(), c.survives ? 1u : 0u);
    if (!c.survives) return;
    if (c.hits) {
        EXPECT_NEAR(particles[0].velocity.z, -10, 1e-3f);
        EXPECT_LT(particles[0].position.z, 2.75f);  // back off the wall's near face
    } else {
        EXPECT_GT(particles[0].position.z, 4.5f);  // straight through
    }
}

// As a mask, -1 has all bits set and so includes the wall's layer, while ~(1 << 8) clears that one
// bit and leaves the rest.
INSTANTIATE_TEST_SUITE_P(
    ParticleSystem, ParticleCollision,
    ::testing::Values(HitCase{"DiesOnHit", 1, -1, true, false}, HitCase{"BouncesBack", 0, -1, true, true},
                      HitCase{"OtherLayersPassThrough", 1, ~(1 << kWallLayer), false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Tears down whatever reported a particle hit to it, at the first report.
class Shatter : public Component {
public:
    int reports = 0;
    void OnParticleCollision(GameObject& other) override
    {
        ++reports;
        // Here other is the particle system's own object, so the caller's system is gone when this
        // returns. The count is taken first and lives on the wall, which remains.
        DestroyImmediate(other);
    }
};

TEST(ParticleCollisionReports, AListenerMayDestroyTheSystemWhileHitsAreBeingReported)
{
    Engine engine;
    GameObject& wall = GameObject::Create("Wall");
    wall.transform().setPosition({0, 0, 1});
    wall.AddComponent<BoxCollider>().size = {4, 4, 0.5f};
    auto& shatter = wall.AddComponent<Shatter>();
    // Five particles side by side reach the wall in the same step.
    MakeSystem("Volley", [](ParticleSystem& s) {
        s.main.startSpeed = 10;
        s.shape.enabled = true;
        s.shape.shapeType = ParticleSystem::ShapeType::Box;
        s.shape.boxSize = {1, 1, 0};
        s.emission.bursts = {{0, 5, 1, 0.01f}};
        s.collision.enabled = true;
        s.collision.sendCollisionMessages = true;
    });
    // The near face is at 0.75 m and ten frames carry the particles about 1.5 m, so the hits fall
    // within this call. The reference from MakeSystem is not kept because the system does not
    // outlive it.
    Frames(engine, 10);
    EXPECT_EQ(shatter.reports, 1);
    EXPECT_EQ(GameObject::Find("Volley"), nullptr);
}

// A fireball's forty particles reach an animal in the same step: each side
// hears of it once.
TEST(ParticleCollisionReports, OnePerSystemColliderAndStep)
{
    RegisterParticlesTypes();
    Engine engine;
    GameObject& boar = GameObject::Create("Boar");
    boar.transform().setPosition({0, 0, 3});
    boar.AddComponent<BoxCollider>().size = {4, 4, 0.5f};
    auto& boarLog = boar.AddComponent<CollisionRecorder>();
    ParticleSystem& ps = MakeSystem("Fireball", [](ParticleSystem& s) {
        s.main.startSpeed = 10;
        s.main.startSize = 0.2f;
        s.shape.enabled = true;
        s.shape.shapeType = ParticleSystem::ShapeType::Box;
        // The 1 x 1 spread fits inside the boar's 4 x 4 face, and zero depth gives all forty the
        // same distance to fly.
        s.shape.boxSize = {1, 1, 0};
        s.emission.bursts = {{0, 40, 1, 0.01f}};
        s.collision.enabled = true;
        // A hit kills at once, so no particle can strike again in a later step and add a second
        // report.
        s.collision.lifetimeLoss = 1;
        s.collision.sendCollisionMessages = true;
    });
    auto& ownLog = ps.gameObject().AddComponent<CollisionRecorder>();
    Frames(engine, 30);
    ASSERT_EQ(ps.particleCount(), 0);  // every particle hit and died
    EXPECT_EQ(boarLog.hits, std::vector<std::string>{"Fireball"});
    EXPECT_EQ(ownLog.hits, std::vector<std::string>{"Boar"});
}

}  // namespace
}  // namespace sq
