#include <gtest/gtest.h>

#include <algorithm>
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
        // A deactivation walk holds its exits back until it is over: they
        // arrive by the end of the frame.
        Leaving{"VisitorDeactivated",
                [](GameObject&, GameObject& v) {
                    v.SetActive(false);
                    Engine::current().Frame(kFrame);
                },
                true, false},
        Leaving{"VisitorDestroyed", [](GameObject&, GameObject& v) { DestroyImmediate(v); }, true, false},
        Leaving{"VisitorMovedAway",
                [](GameObject&, GameObject& v) {
                    v.transform().setPosition({10, 1, 0});
                    Engine::current().Frame(kFrame * 2);
                },
                true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The snake's attack volume: a trigger without a body, under an object that
// moves. Swept along, it meets a sleeping crate and an animal made of a
// collider alone, as if it had a kinematic body.
TEST_F(TriggerTest, AMovedTriggerWithoutABodyMeetsSleepingBodiesAndBareColliders)
{
    MakeBox("Ground", {0, -0.5f, 0}, {40, 1, 40});
    GameObject& crate = MakeBox("Crate", {4, 0.5f, 0}, {1, 1, 1});
    Rigidbody& body = crate.AddComponent<Rigidbody>();
    MakeBox("Rabbit", {8, 0.5f, 0}, {1, 1, 1});
    Frames(engine, 240);
    ASSERT_TRUE(body.IsSleeping());

    GameObject& snake = GameObject::Create("Snake");
    GameObject& bite = MakeBox("Bite", {0, 0.5f, 0}, {1, 1, 1}, Quaternion::identity(), &snake.transform());
    bite.GetComponent<BoxCollider>()->isTrigger = true;
    Recorder& biteLog = bite.AddComponent<Recorder>();
    for (int i = 0; i < 100; ++i) {
        snake.transform().Translate({0.1f, 0, 0}, Space::World);
        engine.Frame(kFrame);
    }
    auto heard = [&](const std::string& line) {
        return std::find(biteLog.log.begin(), biteLog.log.end(), line) != biteLog.log.end();
    };
    EXPECT_TRUE(heard("enter Crate"));
    EXPECT_TRUE(heard("exit Crate"));
    EXPECT_TRUE(heard("enter Rabbit"));
    EXPECT_TRUE(heard("exit Rabbit"));
}

// A crate's trigger (a static box round a solid one, as the crate prefab
// has them) hears kinematic things a game moves into it: a body with its own
// box, a body whose boxes are on child objects alone, a kinematic part under
// a parent that moves (a snake's body), an animal's chain of kinematic bones,
// each walked in a step at a time or put there at once, fresh or after
// standing long enough for a simulated body to fall asleep.
TEST(KinematicTriggerTest, VisitorsMovedIntoAStaticTriggerEnterIt)
{
    enum class Build { OwnBox, BoxesOnChildren, BodyOnChild, Bones };
    struct Case {
        const char* name;
        Build build;
        bool teleport;
        int standFirst;  // frames before it moves
        const char* heard;
    };
    const Case cases[] = {
        {"own box, walked in", Build::OwnBox, false, 10, "enter Animal"},
        {"own box, put in", Build::OwnBox, true, 10, "enter Animal"},
        {"own box, put in after standing", Build::OwnBox, true, 240, "enter Animal"},
        {"boxes on children, walked in", Build::BoxesOnChildren, false, 10, "enter Leg"},
        {"boxes on children, put in", Build::BoxesOnChildren, true, 10, "enter Leg"},
        {"boxes on children, put in after standing", Build::BoxesOnChildren, true, 240, "enter Leg"},
        {"part under a moving parent, walked in", Build::BodyOnChild, false, 10, "enter Part"},
        {"part under a moving parent, put in after standing", Build::BodyOnChild, true, 240, "enter Part"},
        {"bones, walked in", Build::Bones, false, 10, "enter Shin"},
        {"bones, put in after standing", Build::Bones, true, 240, "enter Shin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine local;
        RegisterPhysicsTypes();
        MakeBox("Ground", {0, -0.5f, 0}, {40, 1, 40});
        GameObject& crate = MakeBox("Crate", {0, 0, 0}, {2, 1.2f, 2});
        crate.GetComponent<BoxCollider>()->isTrigger = true;
        crate.GetComponent<BoxCollider>()->center = {0, 0.5f, 0};
        MakeBox("Solid", {0, 0.5f, 0}, {1, 1, 1}, Quaternion::identity(), &crate.transform());
        Recorder& crateLog = crate.AddComponent<Recorder>();

        GameObject& animal = GameObject::Create("Animal");
        animal.transform().setPosition({-6, 0.5f, 0});
        if (c.build == Build::OwnBox) {
            animal.AddComponent<BoxCollider>().size = {0.5f, 0.5f, 0.5f};
            animal.AddComponent<Rigidbody>().isKinematic = true;
        } else if (c.build == Build::BoxesOnChildren) {
            animal.AddComponent<Rigidbody>().isKinematic = true;
            MakeBox("Leg", {-6.3f, 0.5f, 0}, {0.2f, 0.5f, 0.2f}, Quaternion::identity(), &animal.transform());
            MakeBox("Leg", {-5.7f, 0.5f, 0}, {0.2f, 0.5f, 0.2f}, Quaternion::identity(), &animal.transform());
        } else if (c.build == Build::Bones) {
            animal.AddComponent<BoxCollider>().size = {0.5f, 0.5f, 0.5f};
            animal.AddComponent<Rigidbody>().isKinematic = true;
            Transform* parent = &animal.transform();
            for (const char* bone : {"Leg", "Shin"}) {
                GameObject& part =
                    MakeBox(bone, parent->position() + Vector3{0.4f, 0, 0}, {0.3f, 0.3f, 0.3f}, Quaternion::identity(), parent);
                part.AddComponent<Rigidbody>().isKinematic = true;
                parent = &part.transform();
            }
        } else {
            GameObject& part =
                MakeBox("Part", {-6, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, Quaternion::identity(), &animal.transform());
            part.AddComponent<Rigidbody>().isKinematic = true;
        }
        Frames(local, c.standFirst);
        ASSERT_TRUE(crateLog.log.empty());

        if (c.teleport) {
            animal.transform().setPosition({0, 0.5f, 0});
            Frames(local, 3);
        } else {
            for (int i = 0; i < 60; ++i) {  // 6 m at 6 m/s
                animal.transform().Translate({0.1f, 0, 0}, Space::World);
                local.Frame(kFrame);
            }
        }
        EXPECT_NE(std::find(crateLog.log.begin(), crateLog.log.end(), c.heard), crateLog.log.end());
        EXPECT_NE(std::find(crateLog.log.begin(), crateLog.log.end(), std::string("stay") + (c.heard + 5)),
                  crateLog.log.end());
    }
}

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

namespace sq {
namespace {

using namespace testkit;

// Destroys whatever leaves its trigger, at once: the obvious cleanup code
// that used to free an object while its own teardown was still walking it.
class ExitKiller : public Component {
public:
    std::vector<std::string> heard;
    void OnTriggerExit(Collider& other) override
    {
        heard.push_back(other.gameObject().name);
        DestroyImmediate(other.gameObject());
    }
};

TEST_F(TriggerTest, AnExitHandlerMayDestroyTheOtherSideAtOnceDuringATeardown)
{
    struct Case {
        const char* what;
        void (*act)(GameObject& zone, GameObject& crate);
    };
    const Case cases[] = {
        {"crate destroyed", [](GameObject&, GameObject& c) { Destroy(c); }},
        {"crate destroyed at once", [](GameObject&, GameObject& c) { DestroyImmediate(c); }},
        {"zone destroyed", [](GameObject& z, GameObject&) { Destroy(z); }},
        {"crate's parent destroyed",
         [](GameObject&, GameObject& c) { Destroy(c.transform().parent()->gameObject()); }},
        {"crate deactivated", [](GameObject&, GameObject& c) { c.SetActive(false); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        GameObject& zone = MakeBox("Zone", {0, 1, 0}, {4, 2, 4});
        zone.GetComponent<BoxCollider>()->isTrigger = true;
        const Ref<ExitKiller> zoneKiller(zone.AddComponent<ExitKiller>());
        GameObject& holder = GameObject::Create("Holder");
        GameObject& crate = MakeBox("Crate", {0, 1, 0}, {1, 1, 1}, Quaternion::identity(), &holder.transform());
        crate.AddComponent<Rigidbody>().isKinematic = true;
        const Ref<ExitKiller> crateKiller(crate.AddComponent<ExitKiller>());
        Frames(engine, 5);

        k.act(zone, crate);
        Frames(engine, 2);
        if (zoneKiller) {
            EXPECT_EQ(zoneKiller->heard, std::vector<std::string>{"Crate"});
        }
        if (crateKiller) {
            EXPECT_EQ(crateKiller->heard, std::vector<std::string>{"Zone"});
        }
        EXPECT_TRUE(zoneKiller || crateKiller) << "one side outlives the other";
        for (GameObject* go : {GameObject::Find("Zone"), GameObject::Find("Crate"), GameObject::Find("Holder")}) {
            if (go) Destroy(*go);
        }
        Frames(engine, 1);
    }
}

}  // namespace
}  // namespace sq
