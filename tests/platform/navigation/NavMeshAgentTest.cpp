#include "platform/navigation/NavMeshAgent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavMeshSource.h"
#include "platform/navigation/NavigationTypes.h"
#include "platform/navigation/NavigationWorld.h"

namespace sq {
namespace {

constexpr float kDelta = 1.0f / 60;
constexpr float kRadius = 0.5f;
constexpr float kCell = 1.0f / 6;

std::string DataDir()
{
    return (std::filesystem::path(__FILE__).parent_path() / "data").string();
}

// A 20 x 20 m floor whose top is at y = 0.
NavMeshSource& Ground()
{
    GameObject& go = GameObject::Create("Ground");
    go.transform().setPosition({0, -0.5f, 0});
    auto& source = go.AddComponent<NavMeshSource>();
    source.size = {20, 1, 20};
    return source;
}

NavMeshSource& Crate(bool walkableTop)
{
    GameObject& go = GameObject::Create("Crate");
    go.transform().setPosition({0, 1, 0});
    auto& source = go.AddComponent<NavMeshSource>();
    source.size = {4, 2, 4};
    source.walkable = walkableTop;
    return source;
}

NavMeshAgent& Walker(const Vector3& at, float stoppingDistance = 0.2f)
{
    GameObject& go = GameObject::Create("Walker");
    go.transform().setPosition(at);
    auto& agent = go.AddComponent<NavMeshAgent>();
    agent.stoppingDistance = stoppingDistance;
    return agent;
}

Vector3 PositionOf(const NavMeshAgent& a)
{
    return a.transform().position();
}

void Step(Engine& engine, float seconds, const std::function<void()>& eachFrame = {})
{
    const int frames = static_cast<int>(std::lround(seconds / kDelta));
    for (int i = 0; i < frames; ++i) {
        engine.Frame(kDelta);
        if (eachFrame) eachFrame();
    }
}

int WarningsWith(const MemoryLogSink& log, const std::string& text)
{
    return static_cast<int>(std::count_if(log.entries.begin(), log.entries.end(), [&](const auto& e) {
        return e.type == LogType::Warning && e.message.find(text) != std::string::npos;
    }));
}

class NavMeshAgentTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterNavigationTypes(); }
    Engine engine{EngineOptions{DataDir(), 0}};
};

// The whole contract in one walk: the scene file bakes its mesh on load, the
// agent goes around the crate (never into it), slows down, stops within its
// stopping distance with its velocity exactly zero, faces where it went, and
// stays put.
TEST_F(NavMeshAgentTest, WalksAroundAnObstacleAndStopsWithinItsStoppingDistance)
{
    SceneManager::SetBuildList({{"Crossing", "Crossing.scene", nullptr}});
    SceneManager::LoadScene("Crossing");
    engine.Frame(kDelta);
    GameObject* walker = GameObject::Find("Walker");
    ASSERT_NE(walker, nullptr);
    auto* agent = walker->GetComponent<NavMeshAgent>();
    ASSERT_NE(agent, nullptr);
    ASSERT_TRUE(agent->isOnNavMesh());
    ASSERT_TRUE(agent->hasPath());
    const Vector3 target{6, 0, 0};

    float closest = 1e9f, widest = 0;
    bool within = false;
    Step(engine, 8.0f, [&] {
        const Vector3 p = PositionOf(*agent);
        // From the first frame inside the stopping distance it stands, velocity exactly zero.
        within = within || Vector3::Distance(p, target) <= agent->stoppingDistance;
        if (within) {
            ASSERT_EQ(agent->velocity().sqrMagnitude(), 0.0f);
        }
        // Distance from the crate's 4 x 4 footprint, zero inside it.
        const float dx = std::max(std::fabs(p.x) - 2, 0.0f), dz = std::max(std::fabs(p.z) - 2, 0.0f);
        closest = std::min(closest, std::sqrt(dx * dx + dz * dz));
        widest = std::max(widest, std::fabs(p.z));
        ASSERT_LT(std::fabs(p.y), 0.01f) << "left the floor at " << p.x << ", " << p.y << ", " << p.z;
    });
    // The body keeps clear of the crate but for the rounding of the voxel grid.
    EXPECT_GE(closest, kRadius - 1.5f * kCell);
    EXPECT_GT(widest, 2.0f);

    EXPECT_TRUE(within);
    EXPECT_LE(Vector3::Distance(PositionOf(*agent), target), agent->stoppingDistance);
    EXPECT_LE(agent->remainingDistance(), agent->stoppingDistance);
    EXPECT_TRUE(agent->hasPath());
    const Vector3 forward = walker->transform().forward();
    EXPECT_GT(forward.x, 0.5f);
    EXPECT_NEAR(forward.y, 0.0f, 1e-4f);

    const Vector3 rest = PositionOf(*agent);
    Step(engine, 1.0f);
    EXPECT_EQ(PositionOf(*agent), rest);
}

// Where a destination lands: snapped onto the nearest polygon when it is off
// the mesh; on a part of the mesh the agent cannot get to (the player on a
// crate top) the agent walks as near as the mesh takes it; an agent off the
// mesh is refused (it stays, one warning).
TEST(NavMeshAgentDestinationTest, SnapsOffMeshDestinationsAndComesAsNearAsItCan)
{
    struct Case {
        const char* name;
        Vector3 target;
        Vector3 expected;  // where the destination snaps to
        float tolerance;
        bool partial;      // the path ends short of it, beside the crate
    };
    const Case cases[] = {
        {"beyond the floor's edge", {6, 3, 14}, {6, 0, 10 - kRadius}, 0.35f, false},
        {"under the floor", {-3, -5, 3}, {-3, 0, 3}, 0.15f, false},
        {"on top of a crate", {0, 2.5f, 0}, {0, 2, 0}, 0.35f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine engine;
        MemoryLogSink log;
        Ground();
        Crate(true);  // its top is an island no one can climb onto
        NavMeshAgent& agent = Walker({-6, 0, 0});

        EXPECT_TRUE(agent.SetDestination(c.target));
        EXPECT_TRUE(agent.hasPath());
        EXPECT_LE(Vector3::Distance(agent.destination(), c.expected), c.tolerance);
        Step(engine, 6.0f);
        const Vector3 p = PositionOf(agent);
        if (c.partial) {
            // At the crate's side facing where it came from (x = -2), its radius off it.
            EXPECT_NEAR(p.x, -2 - kRadius, 0.4f);
            EXPECT_NEAR(p.y, 0, 0.05f);
            EXPECT_EQ(agent.velocity().sqrMagnitude(), 0.0f);
        } else {
            EXPECT_LE(Vector3::Distance(p, agent.destination()), agent.stoppingDistance + 0.05f);
        }
        EXPECT_EQ(WarningsWith(log, "has no path"), 0);
    }

    Engine engine;
    MemoryLogSink log;
    Ground();
    NavMeshAgent& stray = Walker({50, 0, 50});
    EXPECT_FALSE(stray.SetDestination({0, 0, 0}));
    EXPECT_FALSE(stray.SetDestination({0, 0, 0}));
    Step(engine, 1.0f);
    EXPECT_EQ(PositionOf(stray), Vector3(50, 0, 50));
    EXPECT_EQ(stray.remainingDistance(), 0.0f);
    EXPECT_EQ(WarningsWith(log, "has no path"), 1);
}

// An agent that asks before the mesh under it or its goal exists (the
// level's source switched on later, or baking) gets its way once the mesh
// is there. The second floor lies beside the first, x from 10 to 30; a post
// in its far corner keeps the mesh's bounds (and so its tile grid) the same
// with or without it, as a level's parts switched on in play do. Every walk
// is short enough to be done in 10 s at 3.5 m/s.
TEST(NavMeshAgentLateMeshTest, AskedBeforeTheMeshIsThereItGoesOnceItIs)
{
    enum class When { NoMeshYet, StandsOffTheMesh, WhileTheBakeIsOnItsWay, GoalOffTheMesh };
    struct Case {
        const char* name;
        When when;
        Vector3 from, to;
        bool answer;  // what SetDestination says at first
    };
    const Case cases[] = {
        {"no mesh at all yet", When::NoMeshYet, {-6, 0, 0}, {6, 0, 0}, false},
        {"standing where the mesh is not yet", When::StandsOffTheMesh, {20, 0, 0}, {26, 0, 4}, false},
        {"asked while its floor is being baked", When::WhileTheBakeIsOnItsWay, {20, 0, 0}, {26, 0, 4}, false},
        {"going where the mesh is not yet", When::GoalOffTheMesh, {-6, 0, 0}, {20, 0, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine engine;
        RegisterNavigationTypes();
        MemoryLogSink log;
        NavMeshSource& first = Ground();
        NavMeshSource& second = Ground();
        second.transform().setPosition({20, -0.5f, 0});
        second.gameObject().SetActive(false);
        GameObject& post = GameObject::Create("Post");
        post.transform().setPosition({29.75f, -0.5f, 9.75f});
        auto& postSource = post.AddComponent<NavMeshSource>();
        postSource.size = {0.5f, 1, 0.5f};
        postSource.walkable = false;
        NavMeshSource& late = c.when == When::NoMeshYet ? first : second;
        if (c.when == When::NoMeshYet) first.gameObject().SetActive(false);
        engine.Frame(kDelta);
        NavMeshAgent& agent = Walker(c.from);
        if (c.when == When::WhileTheBakeIsOnItsWay) {
            late.gameObject().SetActive(true);
            engine.Frame(kDelta);
        }
        EXPECT_EQ(agent.SetDestination(c.to), c.answer);
        engine.Frame(kDelta);
        if (c.when != When::WhileTheBakeIsOnItsWay) late.gameObject().SetActive(true);
        Step(engine, 10.0f);
        EXPECT_TRUE(agent.hasPath());
        EXPECT_LE(Vector3::Distance(PositionOf(agent), c.to), agent.stoppingDistance + 0.05f);
        EXPECT_LE(WarningsWith(log, "has no path"), 1);
    }
}

TEST_F(NavMeshAgentTest, DisabledAgentStaysAndGoesOnFromWhereItsTransformIs)
{
    Ground();
    NavMeshAgent& agent = Walker({-6, 0, 0});
    ASSERT_TRUE(agent.SetDestination({6, 0, 0}));
    Step(engine, 0.5f);

    agent.setEnabled(false);
    const Vector3 held = PositionOf(agent);
    EXPECT_GT(held.x, -6.0f);
    Step(engine, 1.0f);
    EXPECT_EQ(PositionOf(agent), held);
    EXPECT_EQ(agent.velocity().sqrMagnitude(), 0.0f);
    EXPECT_FALSE(agent.isOnNavMesh());

    // Moved while switched off: it starts again from there, toward the same place.
    agent.transform().setPosition({-6, 0, -5});
    agent.setEnabled(true);
    engine.Frame(kDelta);
    EXPECT_LT(Vector3::Distance(PositionOf(agent), {-6, 0, -5}), 0.1f);  // one frame's walk
    Step(engine, 6.0f);
    EXPECT_LE(Vector3::Distance(PositionOf(agent), {6, 0, 0}), agent.stoppingDistance + 0.05f);
}

// Warp puts the agent somewhere new and forgets its path; a transform moved
// by someone else puts it there too, and it goes on toward its destination.
TEST_F(NavMeshAgentTest, WarpAndOutsideMovesPutTheAgentWhereTheyAsk)
{
    Ground();
    NavMeshAgent& agent = Walker({-6, 0, 0});
    ASSERT_TRUE(agent.SetDestination({6, 0, 0}));
    Step(engine, 0.5f);

    ASSERT_TRUE(agent.Warp({3, 0.5f, -4}));
    const Vector3 landed = PositionOf(agent);
    EXPECT_NEAR(landed.x, 3, 1e-3f);
    EXPECT_NEAR(landed.z, -4, 1e-3f);
    EXPECT_NEAR(landed.y, 0, 0.01f);
    EXPECT_FALSE(agent.hasPath());
    Step(engine, 1.0f);
    EXPECT_EQ(PositionOf(agent), landed);

    EXPECT_FALSE(agent.Warp({50, 0, 50}));
    EXPECT_EQ(PositionOf(agent), landed);
    EXPECT_TRUE(agent.isOnNavMesh());

    ASSERT_TRUE(agent.SetDestination({6, 0, 0}));
    Step(engine, 0.5f);
    agent.transform().setPosition({-6, 0, 5});
    engine.Frame(kDelta);
    EXPECT_LT(Vector3::Distance(PositionOf(agent), {-6, 0, 5}), 0.1f);  // one frame's walk
    Step(engine, 6.0f);
    EXPECT_LE(Vector3::Distance(PositionOf(agent), {6, 0, 0}), agent.stoppingDistance + 0.05f);
}

// Game code that writes an agent's position every frame (snapping it to the
// terrain, a sideways nudge) and asks for the same destination every frame
// does not hold it back: 14 m at 3.5 m/s take 4 s and a little to speed up.
TEST_F(NavMeshAgentTest, NudgedAndReaskedEveryFrameItStillArrivesOnTime)
{
    Ground();
    NavMeshAgent& agent = Walker({-7, 0, 0});
    const Vector3 target{7, 0, 0};
    ASSERT_TRUE(agent.SetDestination(target));
    float arrivedAt = -1;
    int frame = 0;
    Step(engine, 6.0f, [&] {
        ++frame;
        Vector3 p = PositionOf(agent);
        p.y += 0.03f;                              // the terrain is a little higher here
        p.z += (frame % 2 == 0) ? 0.004f : -0.004f;  // and something jostles it
        agent.transform().setPosition(p);
        agent.SetDestination(target);
        if (arrivedAt < 0 && Vector3::Distance(PositionOf(agent), target) <= agent.stoppingDistance + 0.1f)
            arrivedAt = static_cast<float>(frame) * kDelta;
    });
    EXPECT_GT(arrivedAt, 0.0f) << "never arrived; got to x = " << PositionOf(agent).x;
    EXPECT_LT(arrivedAt, 4.8f);
    EXPECT_LE(agent.remainingDistance(), agent.stoppingDistance + 0.1f);
}

// A goal asked for every frame that creeps a millimetre a frame, each step
// too small to be a new goal on its own, still takes the agent to where it
// ends: 120 frames take it from x = 4 to 4.12 while the agent is under way
// (12 m at 3.5 m/s take longer than 2 s); asked 3 s more, it stands there.
TEST_F(NavMeshAgentTest, AGoalThatCreepsAMillimetreAFrameIsFollowedToWhereItEnds)
{
    Ground();
    NavMeshAgent& agent = Walker({-8, 0, 0});
    Vector3 target{4, 0, 0};
    ASSERT_TRUE(agent.SetDestination(target));
    Step(engine, 2.0f, [&] {
        target.x += 0.001f;
        agent.SetDestination(target);
    });
    Step(engine, 3.0f, [&] { agent.SetDestination(target); });
    EXPECT_NEAR(target.x, 4.12f, 1e-4f);
    // Within the centimetre that counts as the goal it has.
    EXPECT_NEAR(agent.destination().x, 4.12f, 0.0101f);
    EXPECT_LE(Vector3::Distance(PositionOf(agent), target), agent.stoppingDistance + 0.05f);
}

// Three followers of one goal: the first to get there stands on it, the
// others stop against it instead of creeping at it for ever.
TEST_F(NavMeshAgentTest, FollowersOfASharedGoalAllArrive)
{
    Ground();
    std::vector<NavMeshAgent*> pack = {&Walker({-7, 0, -3}, 0), &Walker({-7, 0, 0}, 0), &Walker({-7, 0, 3}, 0)};
    const Vector3 goal{5, 0, 0};
    Step(engine, 8.0f, [&] {
        for (NavMeshAgent* a : pack)
            a->SetDestination(goal);
    });
    for (NavMeshAgent* a : pack) {
        EXPECT_EQ(a->velocity().sqrMagnitude(), 0.0f) << "still creeping at " << PositionOf(*a).x;
        EXPECT_LT(Vector3::Distance(PositionOf(*a), goal), 4 * kRadius + 0.3f);
        EXPECT_TRUE(a->hasPath());
    }
    // And they stay put while the goal stays.
    std::vector<Vector3> rest;
    for (NavMeshAgent* a : pack)
        rest.push_back(PositionOf(*a));
    Step(engine, 1.0f, [&] {
        for (NavMeshAgent* a : pack)
            a->SetDestination(goal);
    });
    for (size_t i = 0; i < pack.size(); ++i)
        EXPECT_LT(Vector3::Distance(PositionOf(*pack[i]), rest[i]), 0.05f);
}

TEST_F(NavMeshAgentTest, StandsStillAtTimeScaleZero)
{
    Ground();
    NavMeshAgent& agent = Walker({-6, 0, -3});
    ASSERT_TRUE(agent.SetDestination({6, 0, 3}));
    Step(engine, 0.5f);

    Time::timeScale = 0;
    const Vector3 p = PositionOf(agent);
    const Quaternion q = agent.transform().rotation();
    Step(engine, 1.0f);
    EXPECT_EQ(PositionOf(agent), p);
    EXPECT_EQ(agent.transform().rotation(), q);

    Time::timeScale = 1;
    Step(engine, 0.5f);
    EXPECT_GT(Vector3::Distance(PositionOf(agent), p), 1.0f);
}

// How the game halts an animal in its tracks: stopped flag and zero velocity.
TEST_F(NavMeshAgentTest, StoppedWithZeroVelocityHaltsAtOnceAndResumesWhenReleased)
{
    Ground();
    NavMeshAgent& agent = Walker({-6, 0, 0});
    ASSERT_TRUE(agent.SetDestination({6, 0, 0}));
    Step(engine, 1.0f);
    ASSERT_GT(agent.velocity().magnitude(), 2.0f);

    agent.isStopped = true;
    agent.setVelocity(Vector3::zero());
    const Vector3 p = PositionOf(agent);
    Step(engine, 0.5f);
    EXPECT_EQ(PositionOf(agent), p);
    EXPECT_EQ(agent.velocity().sqrMagnitude(), 0.0f);
    EXPECT_TRUE(agent.hasPath());

    agent.isStopped = false;
    Step(engine, 0.5f);
    EXPECT_GT(PositionOf(agent).x, p.x + 0.5f);
}

// Agents enabled after the crowd was made overflow it; the bigger crowd
// takes everyone over as they were, on their way.
TEST_F(NavMeshAgentTest, AgentsKeepGoingWhenTheCrowdOutgrowsItsRoom)
{
    NavMeshSource& ground = Ground();
    ground.size = {40, 1, 40};
    NavMeshAgent& first = Walker({-15, 0, -15}, 0.5f);
    ASSERT_TRUE(first.SetDestination({15, 0, -15}));
    Step(engine, 1.0f);
    const float cruising = first.velocity().magnitude();
    ASSERT_GT(cruising, 3.0f);

    std::vector<NavMeshAgent*> late;
    for (int i = 0; i < 80; ++i) {
        const Vector3 at{-8.0f + 2.0f * static_cast<float>(i % 9), 0,
                         -4.0f + 2.0f * static_cast<float>(i / 9)};
        late.push_back(&Walker(at, 0.5f));
        ASSERT_TRUE(late.back()->SetDestination(at + Vector3{0, 0, 6}));
    }
    engine.Frame(kDelta);
    EXPECT_NEAR(first.velocity().magnitude(), cruising, 0.2f);
    Step(engine, 8.0f);
    EXPECT_LE(Vector3::Distance(PositionOf(first), {15, 0, -15}), 0.5f);
    for (NavMeshAgent* a : late) {
        EXPECT_LE(Vector3::Distance(PositionOf(*a), a->destination()), 0.5f + 0.3f) << a->GetInstanceID();
    }
}

// Two runs of the same crowd, eight agents crossing through one another's
// paths, end with the same positions to the last bit.
TEST(NavMeshAgentDeterminismTest, SameInputsGiveTheSamePositions)
{
    auto simulate = [] {
        Engine engine;
        Ground();
        std::vector<NavMeshAgent*> agents;
        for (int i = 0; i < 8; ++i) {
            const float angle = static_cast<float>(i) * Mathf::PI / 4;
            const Vector3 at{6 * std::cos(angle), 0, 6 * std::sin(angle)};
            agents.push_back(&Walker(at));
            agents.back()->SetDestination(-at);
        }
        Step(engine, 5.0f);
        std::vector<float> out;
        for (NavMeshAgent* a : agents) {
            const Vector3 p = PositionOf(*a);
            out.insert(out.end(), {p.x, p.y, p.z});
        }
        return out;
    };
    const std::vector<float> first = simulate();
    const std::vector<float> second = simulate();
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(first[i], second[i]) << "value " << i;
    // They did move: the crossing is not a standstill.
    EXPECT_GT(std::fabs(first[0] - 6.0f), 6.0f);
}

}  // namespace
}  // namespace sq

namespace sq {
namespace {

// A crate dropped on the way during play goes into the mesh by swapping the
// tiles it touches: the walker three tiles off keeps its path, the one
// whose way crosses the crate walks round it, and both arrive without a
// warning. The ground is 64 m long, three tiles of 128 cells of 1/6 m.
TEST(NavMeshAgentRebakeTest, AgentsKeepGoingWhileTheTilesUnderAChangeAreSwapped)
{
    Engine engine;
    RegisterNavigationTypes();
    GameObject& ground = GameObject::Create("Ground");
    ground.transform().setPosition({0, -0.5f, 0});
    auto& floor = ground.AddComponent<NavMeshSource>();
    floor.size = {64, 1, 12};
    NavMeshSource& crate = Crate(false);
    crate.transform().setPosition({20, 1, 0});
    crate.gameObject().SetActive(false);
    NavMeshAgent& crossing = Walker({8, 0, 0});
    NavMeshAgent& staying = Walker({-30, 0, 4});
    engine.Frame(kDelta);
    const int bakes = NavigationWorld::Get().bakeCount();
    ASSERT_TRUE(crossing.SetDestination({30, 0, 0}));
    ASSERT_TRUE(staying.SetDestination({-30, 0, -4}));
    MemoryLogSink log;
    Step(engine, 0.5f);

    // At full speed (3.5 m/s) throughout: a mesh put in place anew would
    // have put it down at rest to accelerate again.
    crate.gameObject().SetActive(true);
    float slowest = 1e9f;
    Step(engine, 0.25f, [&] { slowest = std::min(slowest, staying.velocity().magnitude()); });
    EXPECT_EQ(NavigationWorld::Get().bakeCount(), bakes + 1);
    EXPECT_TRUE(staying.hasPath());
    EXPECT_GT(slowest, 3.0f);

    float closest = 1e9f;
    Step(engine, 12.0f, [&] {
        const Vector3 p = PositionOf(crossing);
        const float dx = std::max(std::fabs(p.x - 20) - 2, 0.0f), dz = std::max(std::fabs(p.z) - 2, 0.0f);
        closest = std::min(closest, std::sqrt(dx * dx + dz * dz));
    });
    EXPECT_GE(closest, kRadius - 1.5f * kCell);
    EXPECT_LE(Vector3::Distance(PositionOf(crossing), {30, 0, 0}), crossing.stoppingDistance + 0.05f);
    EXPECT_LE(Vector3::Distance(PositionOf(staying), {-30, 0, -4}), staying.stoppingDistance + 0.05f);
    EXPECT_EQ(WarningsWith(log, "NavMeshAgent"), 0);
}

}  // namespace
}  // namespace sq
