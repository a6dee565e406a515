#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "PhysicsTestKit.h"
#include "platform/core/Time.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/TerrainCollider.h"

namespace sq {
namespace {

using namespace testkit;

class RigidbodyTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterPhysicsTypes(); }
    Engine engine;
};

TEST_F(RigidbodyTest, FallsOntoABoxAndStopsEvenUnderATurnedParent)
{
    GameObject& table = MakeBox("Table", {0, 0.5f, 0}, {4, 1, 4});
    Recorder& tableLog = table.AddComponent<Recorder>();
    // A parent that is moved and turned: the body's world pose still comes out right.
    GameObject& holder = GameObject::Create("Holder");
    holder.transform().SetPositionAndRotation({10, 2, 0}, Quaternion::Euler(0, 90, 30));
    GameObject& crate =
        MakeBox("Crate", {0.3f, 5, -0.2f}, {1, 1, 1}, Quaternion::identity(), &holder.transform());
    Rigidbody& body = crate.AddComponent<Rigidbody>();
    Recorder& crateLog = crate.AddComponent<Recorder>();

    Frames(engine, 180);
    const Vector3 p = crate.transform().position();
    EXPECT_NEAR(p.y, 1.5f, 0.02f);
    EXPECT_NEAR(p.x, 0.3f, 0.02f);
    EXPECT_NEAR(p.z, -0.2f, 0.02f);
    EXPECT_LT(body.velocity().magnitude(), 0.05f);
    EXPECT_NEAR(Vector3::Angle(crate.transform().up(), Vector3::up()), 0.0f, 1.0f);
    EXPECT_EQ(&crate.transform().parent()->gameObject(), &holder);

    // The landing was news to both, once, with the normal facing each side.
    ASSERT_EQ(crateLog.collisions.size(), 1u);
    EXPECT_EQ(crateLog.collisions[0].gameObject, &table);
    EXPECT_GT(crateLog.collisions[0].contacts.at(0).normal.y, 0.99f);
    EXPECT_LT(crateLog.collisions[0].relativeVelocity.y, -5.0f);  // it was falling into the table
    ASSERT_EQ(tableLog.collisions.size(), 1u);
    EXPECT_EQ(tableLog.collisions[0].rigidbody, &body);
    EXPECT_LT(tableLog.collisions[0].contacts.at(0).normal.y, -0.99f);
}

struct Push {
    ForceMode mode;
    float amount;
    float speedAfterOneStep;  // mass 2, step 0.02 s
};

class ForceModes : public RigidbodyTest, public ::testing::WithParamInterface<Push> {};

TEST_P(ForceModes, ChangeVelocityAsTheirUnitsSay)
{
    const Push& c = GetParam();
    GameObject& go = GameObject::Create("Ball");
    go.AddComponent<SphereCollider>();
    Rigidbody& body = go.AddComponent<Rigidbody>();
    body.mass = 2;
    body.useGravity = false;
    body.AddForce({c.amount, 0, 0}, c.mode);
    engine.Frame(0.02f);
    EXPECT_NEAR(body.velocity().x, c.speedAfterOneStep, 1e-4f);
    EXPECT_NEAR(body.velocity().y, 0.0f, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Modes, ForceModes,
                         ::testing::Values(Push{ForceMode::Force, 100, 1},
                                           Push{ForceMode::Acceleration, 50, 1},
                                           Push{ForceMode::Impulse, 2, 1},
                                           Push{ForceMode::VelocityChange, 2, 2}));

TEST_F(RigidbodyTest, ForceAtAPointTurnsAndKinematicBodiesIgnoreForces)
{
    GameObject& go = GameObject::Create("Log");
    go.AddComponent<BoxCollider>().size = {2, 0.5f, 0.5f};
    Rigidbody& body = go.AddComponent<Rigidbody>();
    body.useGravity = false;
    body.AddForceAtPosition({0, 0, 1}, {1, 0, 0}, ForceMode::Impulse);
    EXPECT_LT(body.angularVelocity().y, -0.1f);  // a push on the +X end toward +Z turns it about -Y
    EXPECT_NEAR(body.velocity().z, 1.0f, 1e-5f);

    body.isKinematic = true;
    body.AddForce({0, 100, 0}, ForceMode::VelocityChange);
    engine.Frame(0.02f);
    EXPECT_EQ(body.velocity().y, 0.0f);
}

struct Bend {
    const char* name;
    Vector3 turn;   // angular acceleration kept on the arm, world axes
    float degrees;  // where the joint's limit holds it
};

class JointLimits : public RigidbodyTest, public ::testing::WithParamInterface<Bend> {};

TEST_P(JointLimits, KeepBonesTogetherAndStopAtEachLimit)
{
    // A kinematic shoulder and an arm along +X from it, twisting about X
    // between -10 and 60 degrees and swinging 15 about Y and 25 about Z.
    const Bend& c = GetParam();
    GameObject& shoulder = GameObject::Create("Shoulder");
    shoulder.transform().setPosition({0, 5, 0});
    shoulder.AddComponent<SphereCollider>().radius = 0.1f;
    shoulder.AddComponent<Rigidbody>().isKinematic = true;

    Rigidbody& body = MakeArm({1, 5, 0});
    GameObject& arm = body.gameObject();
    body.useGravity = false;
    body.angularDrag = 5;
    auto& joint = arm.AddComponent<CharacterJoint>();
    joint.connectedBody = shoulder.GetComponent<Rigidbody>();
    joint.anchor = {-1, 0, 0};
    joint.lowTwistLimit = -10;
    joint.highTwistLimit = 60;
    joint.swing1Limit = 15;
    joint.swing2Limit = 25;

    for (int i = 0; i < 120; ++i) {
        body.AddTorque(c.turn, ForceMode::Acceleration);
        engine.Frame(kFrame);
    }
    const Vector3 end = arm.transform().TransformPoint(joint.anchor);
    EXPECT_LT(Vector3::Distance(end, shoulder.transform().position()), 0.02f);
    const Quaternion q = arm.transform().rotation();
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), q), c.degrees, 2.0f);
    // Turned about the axis it was pushed about.
    const Vector3 axis = Vector3{q.x, q.y, q.z}.normalized() * Mathf::Sign(q.w);
    EXPECT_GT(Vector3::Dot(axis, c.turn.normalized()), 0.95f);
}

INSTANTIATE_TEST_SUITE_P(Axes, JointLimits,
                         ::testing::Values(Bend{"TwistUp", {30, 0, 0}, 60},
                                           Bend{"TwistDown", {-30, 0, 0}, 10},
                                           Bend{"SwingAboutY", {0, 30, 0}, 15},
                                           Bend{"SwingAboutZ", {0, 0, -30}, 25}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sq

namespace sq {
namespace {

using namespace testkit;

// A bone moved by the animation and then let go (a ragdoll at death) keeps
// the motion it had; one that was teleported first starts from rest.
TEST_F(RigidbodyTest, KinematicTurnedDynamicKeepsItsRealMotionNotItsTeleport)
{
    struct Case {
        const char* what;
        float teleport;  // metres jumped along x in one frame before the switch
        float carry;     // m/s along x for the half second before
        float expectX;   // speed along x just after the switch
    };
    const Case cases[] = {{"teleported 10 m", 10, 0, 0}, {"carried at 3 m/s", 0, 3, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject& bone = MakeBox("Bone", {0, 20, 0}, {0.3f, 0.3f, 0.3f});
        Rigidbody& rb = bone.AddComponent<Rigidbody>();
        rb.isKinematic = true;
        // One physics step a frame, so each step sees one frame's motion.
        const float step = Time::fixedDeltaTime;
        engine.Frame(step);
        for (int i = 0; i < 25; ++i) {
            bone.transform().Translate({c.carry * step, 0, 0}, Space::World);
            engine.Frame(step);
        }
        if (c.teleport > 0) {
            bone.transform().Translate({c.teleport, 0, 0}, Space::World);
            engine.Frame(step);
        }
        rb.isKinematic = false;
        engine.Frame(step);
        EXPECT_NEAR(rb.velocity().x, c.expectX, 0.3f);
        EXPECT_LT(rb.velocity().magnitude(), c.carry + 1.0f);
        Destroy(bone);
        engine.Frame(kFrame);
    }
}

// Fields written between steps, as game code and the console write them,
// count from the next step on. Each step a body keeps 1/(1 + drag dt) of its
// velocity, then gains (force / mass + gravity) dt: with gravity 10 and
// dt 0.02 that is 0.2 m/s a step, and drag 5 keeps 1/1.1.
TEST_F(RigidbodyTest, SettingsWrittenBetweenStepsCountFromTheNextStep)
{
    PhysicsWorld::Get().SetGravity({0, -10, 0});
    GameObject& ball = GameObject::Create("Ball");
    ball.transform().setPosition({0, 50, 0});
    ball.AddComponent<SphereCollider>().radius = 0.5f;
    Rigidbody& rb = ball.AddComponent<Rigidbody>();
    rb.useGravity = false;
    rb.angularDrag = 0;
    const float step = Time::fixedDeltaTime;
    ASSERT_FLOAT_EQ(step, 0.02f);
    engine.Frame(step);
    ASSERT_EQ(rb.velocity(), Vector3::zero());

    struct Edit {
        const char* what;
        std::function<void()> write;
        Vector3 velocity;  // after the next step
    };
    const Edit edits[] = {
        {"gravity on", [&] { rb.useGravity = true; }, {0, -0.2f, 0}},
        {"drag 5", [&] { rb.drag = 5; }, {0, -0.2f / 1.1f - 0.2f, 0}},
        {"mass 4, gravity off, 8 N along x",
         [&] {
             rb.mass = 4;
             rb.useGravity = false;
             rb.AddForce({8, 0, 0});
         },
         {8.0f / 4 * 0.02f, (-0.2f / 1.1f - 0.2f) / 1.1f, 0}},
        {"mass 1, gravity on, the world's turned to -z",
         [&] {
             rb.mass = 1;
             rb.useGravity = true;
             PhysicsWorld::Get().SetGravity({0, 0, -10});
         },
         {0.04f / 1.1f, (-0.2f / 1.1f - 0.2f) / 1.1f / 1.1f, -0.2f}},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.what);
        e.write();
        engine.Frame(step);
        const Vector3 v = rb.velocity();
        EXPECT_NEAR(v.x, e.velocity.x, 1e-4f);
        EXPECT_NEAR(v.y, e.velocity.y, 1e-4f);
        EXPECT_NEAR(v.z, e.velocity.z, 1e-4f);
    }
}

// Small fast bodies are swept along each step instead of jumping through
// thin things: a 0.15 m ball at 40 m/s onto the terrain, and at 60 m/s into
// a 1 m box.
TEST_F(RigidbodyTest, SmallFastBodiesDoNotPassThroughWhatTheyHit)
{
    GameObject& land = GameObject::Create("Land");
    land.transform().setPosition({-20, 0, -20});
    auto& terrain = land.AddComponent<TerrainCollider>();
    terrain.resolution = 9;
    terrain.size = {40, 2, 40};
    terrain.heights.assign(81, 0.0f);
    MakeBox("Wall", {10, 3, 0}, {1, 4, 20});

    struct Shot {
        Vector3 from, velocity;
    };
    const Shot shots[] = {{{0, 3, 0}, {0, -40, 0}}, {{0, 3, 0}, {60, 0, 0}}};
    std::vector<Rigidbody*> balls;
    for (const Shot& s : shots) {
        GameObject& ball = GameObject::Create("Ball");
        ball.transform().setPosition(s.from + Vector3{0, 0, 5.0f * static_cast<float>(balls.size())});
        ball.AddComponent<SphereCollider>().radius = 0.15f;
        Rigidbody& rb = ball.AddComponent<Rigidbody>();
        rb.useGravity = false;
        rb.setVelocity(s.velocity);
        balls.push_back(&rb);
    }
    Frames(engine, 30);
    EXPECT_GT(balls[0]->transform().position().y, -0.05f) << "fell through the terrain";
    EXPECT_LT(balls[1]->transform().position().x, 9.6f) << "passed through the wall";
}

}  // namespace
}  // namespace sq
