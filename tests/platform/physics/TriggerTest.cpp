#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "PhysicsTestKit.h"
#include "platform/physics/SphereCollider.h"

namespace sq {
namespace {

using namespace testkit;
using Lines = std::vector<std::string>;

class TriggerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterPhysicsTypes();
        MakeBox("Ground", {0, -0.5f, 0}, {40, 1, 40});
    }
    Engine engine;
};

TEST_F(TriggerTest, ControllerWalkingThroughACoinEntersStaysAndExitsOnBothSides)
{
    GameObject& coin = GameObject::Create("Coin");
    coin.transform().setPosition({0, 1, 3});
    auto& volume = coin.AddComponent<SphereCollider>();
    volume.isTrigger = true;
    Recorder& coinLog = coin.AddComponent<Recorder>();
    CharacterController& cc = MakeWalker("Snake", {0, 1.1f, 0});
    Recorder& snakeLog = cc.gameObject().AddComponent<Recorder>();

    for (int i = 0; i < 120; ++i) {  // 6 units at 3 units per second
        cc.Move({0, -0.01f, 3 * kFrame});
        engine.Frame(kFrame);
    }
    EXPECT_EQ(coinLog.Phases(), (Lines{"enter Snake", "stay Snake", "exit Snake"}));
    EXPECT_EQ(snakeLog.Phases(), (Lines{"enter Coin", "stay Coin", "exit Coin"}));
    // The capsule passes through: a trigger never blocks.
    EXPECT_GT(cc.transform().position().z, 5.9f);
}

struct Leaving {
    const char* name;
    std::function<void(GameObject& trigger, GameObject& visitor)> act;
    bool triggerSideHears;  // the trigger's own object still has enabled listeners afterwards
    bool visitorSideHears;
};

class LeavingTrigger : public TriggerTest, public ::testing::WithParamInterface<Leaving> {};

TEST_P(LeavingTrigger, EndsTheOverlapWithAnExit)
{
    const Leaving& c = GetParam();
    GameObject& zone = MakeBox("Zone", {0, 1, 0}, {4, 2, 4});
    zone.GetComponent<BoxCollider>()->isTrigger = true;
    Recorder& zoneLog = zone.AddComponent<Recorder>();
    GameObject& crate = MakeBox("Crate", {0, 1, 0}, {1, 1, 1});
    crate.AddComponent<Rigidbody>().isKinematic = true;
    Recorder& crateLog = crate.AddComponent<Recorder>();
    Frames(engine, 10);
    ASSERT_EQ(zoneLog.Phases(), (Lines{"enter Crate", "stay Crate"}));

    const Ref<Recorder> crateAlive(crateLog);  // the crate may be destroyed
    c.act(zone, crate);
    if (c.triggerSideHears) {
        EXPECT_EQ(zoneLog.log.back(), "exit Crate");
    }
    if (c.visitorSideHears) {
        EXPECT_EQ(crateAlive->log.back(), "exit Zone");
    }
    // And nothing more after it, however long they stay put.
    const auto zoneLines = zoneLog.log.size();
    const auto crateLines = crateAlive ? crateAlive->log.size() : 0;
    Frames(engine, 10);
    EXPECT_EQ(zoneLog.log.size(), zoneLines);
    if (crateAlive) {
        EXPECT_EQ(crateAlive->log.size(), crateLines);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, LeavingTrigger,
    ::testing::Values(
        Leaving{"VisitorColliderDisabled",
                [](GameObject&, GameObject& v) { v.GetComponent<BoxCollider>()->setEnabled(false); }, true,
                true},
        Leaving{"TriggerColliderDisabled",
                [](GameObject& t, GameObject&) { t.GetComponent<BoxCollider>()->setEnabled(false); }, true,
                true},
        Leaving{"VisitorDeactivated", [](GameObject&, GameObject& v) { v.SetActive(false); }, true, false},
        Leaving{"VisitorDestroyed", [](GameObject&, GameObject& v) { DestroyImmediate(v); }, true, false},
        Leaving{"VisitorMovedAway",
                [](GameObject&, GameObject& v) {
                    v.transform().setPosition({10, 1, 0});
                    Engine::current().Frame(kFrame * 2);
                },
                true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TriggerTest, StaticSceneryMeetsNoTrigger)
{
    // Triggers need something that moves: a body or a controller.
    GameObject& zone = MakeBox("Zone", {0, 0, 0}, {4, 2, 4});
    zone.GetComponent<BoxCollider>()->isTrigger = true;
    Recorder& zoneLog = zone.AddComponent<Recorder>();
    Frames(engine, 10);
    EXPECT_TRUE(zoneLog.log.empty());
}

}  // namespace
}  // namespace sq
