/*
 * Runs particle systems for exact numbers of 1/60 s frames and checks the particles that result.
 * The tests cover emission, the play, stop and clear cycle, the particle cap, changes over
 * lifetime, simulation space, loading from JSON and repeatable randomness. Most build a system
 * with MakeSystem, which configures it while inactive and then activates it, so it is already
 * playing before the first frame. Expected values are worked out from the frame count, and since a
 * particle emitted in the first step ages only from the next one, some tests run one extra frame.
 */
#include "platform/particles/ParticleSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ParticleTestKit.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/particles/ParticlesTypes.h"
#include "platform/reflect/JsonCodec.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {
namespace {

using namespace testkit;
using Burst = ParticleSystem::Burst;

// Shared by the plain tests and, through derived classes, by the parameterized ones. Each test
// gets a new engine, built before SetUp registers the particle types.
class ParticleSystemTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterParticlesTypes(); }
    Engine engine;
};

struct EmissionCase {
    const char* name;
    float duration;
    bool looping;
    float rate;
    // A burst is written as time, count, cycles, interval: {0.1f, 5, 3, 0.2f} emits 5 particles at
    // 0.1, 0.3 and 0.5 s.
    std::vector<Burst> bursts;
    int frames;
    // Equals everything emitted so far, because MakeSystem gives particles 10 s to live and no
    // case runs longer than 2 s.
    int expectedCount;
    bool emittingAfter;
};

class Emission : public ParticleSystemTest, public ::testing::WithParamInterface<EmissionCase> {};

TEST_P(Emission, EmitsBurstsAndRateOverTime)
{
    const EmissionCase& c = GetParam();
    ParticleSystem& ps = MakeSystem("Fx", [&](ParticleSystem& s) {
        s.main.duration = c.duration;
        s.main.looping = c.looping;
        s.emission.rateOverTime = c.rate;
        s.emission.bursts = c.bursts;
    });
    EXPECT_TRUE(ps.isPlaying());
    Frames(engine, c.frames);
    EXPECT_EQ(ps.particleCount(), c.expectedCount);
    EXPECT_EQ(ps.isEmitting(), c.emittingAfter);
    EXPECT_TRUE(ps.isPlaying());  // every particle is still alive
}

// The fractions are dropped: 61 frames at 20 per second give 20 particles plus the burst's 30, and
// 0.505 s at 100 per second gives 50. Both totals lie well clear of a whole number, so float
// rounding cannot shift the count. The looping case runs two full cycles of 3 bursts of 5, which
// makes 30, and ends before the burst at 2.1 s.
INSTANTIATE_TEST_SUITE_P(ParticleSystem, Emission,
                         ::testing::Values(
                             // The burst at time 0 comes with the first step.
                             EmissionCase{"BurstAtStart", 5, true, 0, {{0, 30, 1, 0.01f}}, 1, 30, true},
                             // 61 frames hold 20.33 particles' worth of rate.
                             EmissionCase{"RateAndBurst", 5, true, 20, {{0, 30, 1, 0.01f}}, 61, 50, true},
                             // 0.1, 0.3, 0.5 in each of two 1 s cycles.
                             EmissionCase{
                                 "BurstCyclesEveryLoop", 1, true, 0, {{0.1f, 5, 3, 0.2f}}, 120, 30, true},
                             // 0.505 s at 100 per second, then the cycle ends for good.
                             EmissionCase{"NonLoopingEnds", 0.505f, false, 100, {}, 60, 50, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ParticleSystemTest, StopEndsEmissionAndParticlesLiveOutTheirLifetime)
{
    ParticleSystem& ps = MakeSystem("Fx", [](ParticleSystem& s) {
        s.main.startLifetime = 0.5f;
        s.emission.rateOverTime = 100;
    });
    Frames(engine, 30);
    const int alive = ps.particleCount();
    // Half a second at 100 per second yields about 50 particles, and they live just as long, so
    // few if any have expired yet.
    ASSERT_GT(alive, 40);

    // Without arguments, Stop ends emission only: the system still counts as playing while
    // particles remain, and as stopped once the last one is gone.
    ps.Stop();
    EXPECT_FALSE(ps.isEmitting());
    EXPECT_TRUE(ps.isPlaying());
    Frames(engine, 1);
    EXPECT_LE(ps.particleCount(), alive);
    EXPECT_GT(ps.particleCount(), 0);
    // With the frame above this makes 31 frames, or 0.517 s, longer than the 0.5 s lifetime of
    // even the youngest particle.
    Frames(engine, 30);
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_TRUE(ps.isStopped());

    // Play after Stop starts the cycle again.
    ps.Play();
    Frames(engine, 6);
    // The clock reads 0.1 s, not the time since the system was made, so Play after a full stop
    // begins at zero.
    EXPECT_NEAR(ps.time(), 6 * kFrame, 1e-4f);
    EXPECT_GT(ps.particleCount(), 0);
}

TEST_F(ParticleSystemTest, ClearThenPlayBurstsAgainFromTheStartWithChildren)
{
    // Returns a configuring function for MakeSystem. The count is captured by value because the
    // returned lambda outlives the call that made it.
    auto burst = [](int count) {
        return [count](ParticleSystem& s) {
            s.main.looping = false;
            s.emission.bursts = {{0, count, 1, 0.01f}};
        };
    };
    ParticleSystem& ps = MakeSystem("Confetti", burst(10));
    ParticleSystem& child = MakeSystem(
        "Sparks",
        [&](ParticleSystem& s) {
            burst(4)(s);
            // Keeps the child idle when it is activated. Nothing in this test calls Play on it
            // directly, so its particles can come only from the parent's Play.
            s.main.playOnAwake = false;
        },
        &ps.transform());
    Frames(engine, 10);
    EXPECT_EQ(ps.particleCount(), 10);
    EXPECT_EQ(child.particleCount(), 0);

    // Still in its cycle: Play carries on, no second burst.
    ps.Play();
    Frames(engine, 1);
    EXPECT_EQ(ps.particleCount(), 10);

    // Clearing also makes the next Play start over: without it, Play in mid-cycle added nothing,
    // and now the burst at time 0 fires again and the clock reads one frame.
    ps.Clear();
    EXPECT_EQ(ps.particleCount(), 0);
    ps.Play();
    Frames(engine, 1);
    EXPECT_EQ(ps.particleCount(), 10);
    EXPECT_EQ(child.particleCount(), 4);
    EXPECT_NEAR(ps.time(), kFrame, 1e-5f);

    // The first argument extends the stop to the children. Because the particles are removed too,
    // both systems are stopped at once, with no frame in between.
    ps.Stop(true, ParticleSystem::StopBehavior::StopEmittingAndClear);
    EXPECT_EQ(ps.particleCount() + child.particleCount(), 0);
    EXPECT_TRUE(ps.isStopped());
    EXPECT_TRUE(child.isStopped());
}

TEST_F(ParticleSystemTest, MaxParticlesCapsEveryWayOfEmitting)
{
    ParticleSystem& ps = MakeSystem("Fx", [](ParticleSystem& s) {
        s.main.maxParticles = 50;
        s.emission.rateOverTime = 1000;
        s.emission.bursts = {{0, 80, 1, 0.01f}};
    });
    Frames(engine, 10);
    EXPECT_EQ(ps.particleCount(), 50);
    ps.Emit(100);
    EXPECT_EQ(ps.particleCount(), 50);
    // Lowering the cap below the live count removes the surplus at the next step, so 50 particles
    // become 20.
    ps.main.maxParticles = 20;
    Frames(engine, 1);
    EXPECT_EQ(ps.particleCount(), 20);
}

// Colour keys are written as colour then time, size keys as time then value. Both results are
// multiplied by the particle's start values.
struct LifetimeCase {
    const char* name;
    Color startColor;
    std::vector<ParticleGradient::Key> colorKeys;
    std::vector<ParticleCurve::Key> sizeKeys;
    Color colorAtHalfLife;
    float sizeAtHalfLife;
};

class OverLifetime : public ParticleSystemTest, public ::testing::WithParamInterface<LifetimeCase> {};

TEST_P(OverLifetime, ColorAndSizeFollowTheirCurvesAtHalfLife)
{
    const LifetimeCase& c = GetParam();
    ParticleSystem& ps = MakeSystem("Fx", [&](ParticleSystem& s) {
        s.main.startLifetime = 1;
        s.main.startSpeed = 0;
        s.main.startSize = 2;
        s.main.startColor = c.startColor;
        s.emission.bursts = {{0, 1, 1, 0.01f}};
        s.colorOverLifetime.enabled = true;
        s.colorOverLifetime.color.colorKeys = c.colorKeys;
        s.sizeOverLifetime.enabled = true;
        s.sizeOverLifetime.size.keys = c.sizeKeys;
    });
    Frames(engine, 1 + 30);  // emitted in the first step, then half a second old
    const auto particles = Particles(ps);
    ASSERT_EQ(particles.size(), 1u);
    const Particle& p = particles[0];
    EXPECT_NEAR(p.age, 0.5f, 1e-4f);
    EXPECT_NEAR(p.color.r, c.colorAtHalfLife.r, 1e-3f);
    EXPECT_NEAR(p.color.g, c.colorAtHalfLife.g, 1e-3f);
    EXPECT_NEAR(p.color.b, c.colorAtHalfLife.b, 1e-3f);
    EXPECT_NEAR(p.color.a, c.colorAtHalfLife.a, 1e-3f);
    EXPECT_NEAR(p.size, c.sizeAtHalfLife, 1e-3f);
}

// TwoKeys is halfway between its keys: red and transparent blue give (0.5, 0, 0.5, 0.5), and size
// 0.5 times the start size 2 gives 1. In the unsorted case half life falls between the keys at
// 0.25 and 0.75, giving (1, 0, 0, 0.75), which the tint turns into (0.5, 0, 0, 0.75); size 2 times
// 2 gives 4. Using the keys in listed order would pick the wrong neighbours.
INSTANTIATE_TEST_SUITE_P(ParticleSystem, OverLifetime,
                         ::testing::Values(LifetimeCase{"TwoKeys",
                                                        Color::white(),
                                                        {{Color::red(), 0}, {{0, 0, 1, 0}, 1}},
                                                        {{0, 1}, {1, 0}},
                                                        {0.5f, 0, 0.5f, 0.5f},
                                                        1.0f},
                                           // Keys as a careless file might list them; the start colour tints.
                                           LifetimeCase{"UnsortedKeysAndTint",
                                                        {0.5f, 1, 1, 1},
                                                        {{Color::white(), 1},
                                                         {Color::black(), 0},
                                                         {{1, 0, 0, 0.5f}, 0.25f},
                                                         {Color::red(), 0.75f}},
                                                        {{1, 3}, {0, 1}},
                                                        {0.5f, 0, 0, 0.75f},
                                                        4.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SpaceCase {
    const char* name;
    ParticleSystem::SimulationSpace space;
    float worldXAfterMove;
};

class Space : public ParticleSystemTest, public ::testing::WithParamInterface<SpaceCase> {};

TEST_P(Space, LocalParticlesFollowTheObjectWorldParticlesStayAndBothFall)
{
    ParticleSystem& ps = MakeSystem("Fx", [&](ParticleSystem& s) {
        s.main.simulationSpace = GetParam().space;
        s.main.startSpeed = 0;
        s.main.gravityModifier = 2;
        s.emission.bursts = {{0, 1, 1, 0.01f}};
    });
    // The particle has to exist before the object moves. Emitted afterwards, it would start at x =
    // 10 in both spaces and the cases could not be told apart.
    Frames(engine, 1);
    ps.transform().setPosition({10, 0, 0});
    Frames(engine, 30);
    const auto particles = Particles(ps);
    ASSERT_EQ(particles.size(), 1u);
    // Positions are reported in world space, so a local particle shows the object's move as x = 10
    // while a world particle stays at 0.
    EXPECT_NEAR(particles[0].position.x, GetParam().worldXAfterMove, 1e-4f);
    EXPECT_NEAR(particles[0].velocity.y, -9.81f * 2 * 0.5f, 1e-3f);
    // Half a second at twice 9.81 m/s² drops it about 2.45 m.
    EXPECT_LT(particles[0].position.y, -2.0f);
}

INSTANTIATE_TEST_SUITE_P(ParticleSystem, Space,
                         ::testing::Values(SpaceCase{"Local", ParticleSystem::SimulationSpace::Local, 10},
                                           SpaceCase{"World", ParticleSystem::SimulationSpace::World, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The engine lives only within this call, so each run starts from its seed alone, and the
// positions are copied out before it goes.
std::vector<Vector3> ConeRun(uint32_t seed)
{
    Engine engine({.seed = seed});
    ParticleSystem& ps = MakeSystem("Fx", [](ParticleSystem& s) {
        s.shape.enabled = true;
        s.shape.angle = 30;
        s.emission.rateOverTime = 200;
        s.main.gravityModifier = 1;
    });
    Frames(engine, 20);
    std::vector<Vector3> out;
    for (const Particle& p : Particles(ps))
        out.push_back(p.position);
    return out;
}

TEST(ParticleDeterminism, TheSameSeedGivesTheSameParticles)
{
    const auto a = ConeRun(7), b = ConeRun(7), other = ConeRun(8);
    // 20 frames at 200 per second emit about 66 particles. The floor keeps the comparison below
    // from passing on an empty or tiny set.
    ASSERT_GT(a.size(), 50u);
    ASSERT_EQ(a.size(), b.size());
    bool differs = false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Compared exactly, without a tolerance, since an equal seed must repeat every draw and
        // every step.
        EXPECT_EQ(a[i].x, b[i].x);
        EXPECT_EQ(a[i].y, b[i].y);
        EXPECT_EQ(a[i].z, b[i].z);
        // Guards the index because the other run's size is not asserted. One differing x or y is
        // enough to show that the seed matters.
        differs |= i < other.size() && (a[i].x != other[i].x || a[i].y != other[i].y);
    }
    EXPECT_TRUE(differs);
}

TEST_F(ParticleSystemTest, SceneDataReachesEveryModuleAndBadValuesFallBack)
{
    // Created before the frame that reports the bad duration, so the message is captured.
    MemoryLogSink log;
    ParticleSystem& ps = MakeSystem("Fx", [](ParticleSystem&) {});
    const char* text = R"({
        "main": {"duration": -1, "simulationSpace": "World", "startColor": "#FF000080", "maxParticles": 64},
        "emission": {"rateOverTime": 0, "bursts": [{"time": 0, "count": 12, "cycles": 2, "interval": 0.5}]},
        "shape": {"shapeType": "Box", "boxSize": {"x": 2, "y": 0, "z": 2}},
        "colorOverLifetime": {"enabled": true, "color": {"colorKeys": [{"time": 0}, {"color": "#000000", "time": 1}]}},
        "sizeOverLifetime": {"enabled": true, "size": {"keys": [{"time": 0, "value": 2}]}},
        "collision": {"enabled": true, "collidesWith": 256, "lifetimeLoss": 1, "sendCollisionMessages": true}
    })";
    // Member by member, strictly, as the scene loader reads a component.
    const auto doc = nlohmann::json::parse(text);
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const FieldInfo* field = TypeOf<ParticleSystem>().FindField(it.key());
        // Stops the test on an unknown member, since field is dereferenced just below.
        ASSERT_NE(field, nullptr) << it.key();
        std::string error;
        EXPECT_TRUE(json::Read(it.value(), *field->type, field->At(static_cast<Object*>(&ps)),
                               {.strict = true}, error))
            << it.key() << ": " << error;
    }
    EXPECT_EQ(ps.main.simulationSpace, ParticleSystem::SimulationSpace::World);
    // The last two hex digits are alpha: 0x80 is 128, hence 128 / 255.
    EXPECT_EQ(ps.main.startColor, (Color{1, 0, 0, 128.0f / 255}));
    ASSERT_EQ(ps.emission.bursts.size(), 1u);
    EXPECT_EQ(ps.emission.bursts[0].cycles, 2);
    EXPECT_EQ(ps.shape.shapeType, ParticleSystem::ShapeType::Box);
    ASSERT_EQ(ps.colorOverLifetime.color.colorKeys.size(), 2u);
    EXPECT_EQ(ps.colorOverLifetime.color.colorKeys[1].color, Color::black());
    EXPECT_EQ(ps.collision.collidesWith, 256);

    Frames(engine, 1);
    // The -1 was read without an error; after one step it has been replaced by 0.05 and logged,
    // and the system still runs.
    EXPECT_FLOAT_EQ(ps.main.duration, 0.05f);
    EXPECT_TRUE(log.Contains("main.duration -1 is out of range"));
    // Only the first of the burst's two cycles is due in this frame, as the second would come 0.5
    // s later.
    EXPECT_EQ(ps.particleCount(), 12);
    for (const Particle& p : Particles(ps))
        EXPECT_FLOAT_EQ(p.position.y, 0);  // a flat box
}

// Effects draw from their own stream: a burst of confetti leaves the game's
// next draw where it would have been.
TEST(ParticleDeterminism, EffectsLeaveTheGameRandomStreamAlone)
{
    // Returns the first game draw after an effect has run. Both calls use the same engine options,
    // so the particle count is the only difference between them.
    auto nextGameDraw = [](int confetti) {
        Engine engine(EngineOptions{"assets", 7});
        ParticleSystem& ps = MakeSystem("Confetti", [confetti](ParticleSystem& s) {
            s.shape.enabled = true;
            s.shape.shapeType = ParticleSystem::ShapeType::Sphere;
            s.emission.bursts = {{0, confetti, 1, 0.01f}};
        });
        Frames(engine, 2);
        // An EXPECT because gtest's ASSERT macros return without a value, which a lambda returning
        // a number cannot do.
        EXPECT_EQ(ps.particleCount(), confetti);
        return Random::value();
    };
    // With a shared stream, the extra particle in the second run would use up further draws and
    // shift the game's next value.
    EXPECT_EQ(nextGameDraw(30), nextGameDraw(31));
}

}  // namespace
}  // namespace sq
