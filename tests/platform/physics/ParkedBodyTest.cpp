#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsTestKit.h"
#include "platform/core/Time.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RaycastHit.h"

namespace sq {
namespace {

using namespace testkit;

// Kinematic bodies that can touch nothing (animated ragdoll bones) are left
// out of the simulation; these show they come back whole when they matter.
class ParkedBodyTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterPhysicsTypes(); }
    // One physics step a frame, so that step counts are frame counts.
    void Steps(int n)
    {
        for (int i = 0; i < n; ++i)
            engine.Frame(Time::fixedDeltaTime);
    }
    Engine engine;
};

// An animal as its ragdoll keeps it alive: a kinematic main body with its
// collider, and under it a hip and a thigh bone, kinematic, colliders off,
// the thigh jointed to the hip. At death the colliders come on and the bones
// turn dynamic.
TEST_F(ParkedBodyTest, RagdollBonesWaitWhileAnimatedAndFallFromTheAnimatedPoseWithTheirJoint)
{
    MakeBox("Ground", {0, -0.5f, 0}, {60, 1, 60});
    GameObject& animal = MakeBox("Animal", {0, 0.25f, 0}, {1, 0.5f, 2});
    animal.AddComponent<Rigidbody>().isKinematic = true;

    GameObject& hip = MakeBox("Hip", {0, 1.25f, 0}, {0.4f, 0.3f, 0.6f}, Quaternion::identity(),
                              &animal.transform());
    Rigidbody& hipBody = hip.AddComponent<Rigidbody>();
    // The thigh hangs 0.4 m below the hip's middle; its top (0.2 above its
    // middle) is the pivot, 0.2 below the hip's middle.
    GameObject& thigh = MakeBox("Thigh", {0, 0.85f, 0}, {0.15f, 0.4f, 0.15f}, Quaternion::identity(),
                                &hip.transform());
    Rigidbody& thighBody = thigh.AddComponent<Rigidbody>();
    CharacterJoint& joint = thigh.AddComponent<CharacterJoint>();
    joint.connectedBody = &hipBody;
    joint.anchor = {0, 0.2f, 0};
    for (Rigidbody* bone : {&hipBody, &thighBody}) {
        bone->isKinematic = true;
        bone->GetComponent<BoxCollider>()->setEnabled(false);
    }

    // Alive: walked 3 m along x in a second, the thigh swinging.
    PhysicsWorld& world = PhysicsWorld::Get();
    for (int i = 0; i < 50; ++i) {
        animal.transform().Translate({3 * Time::fixedDeltaTime, 0, 0}, Space::World);
        thigh.transform().setLocalRotation(Quaternion::Euler({20.0f * std::sin(i * 0.3f), 0, 0}));
        Steps(1);
        ASSERT_EQ(world.SimulatedBodyCount(), 1) << "frame " << i;
    }

    const Vector3 hipAt = hip.transform().position();
    const Vector3 thighAt = thigh.transform().position();
    EXPECT_NEAR(hipAt.x, 3.0f, 1e-3f);
    animal.GetComponent<BoxCollider>()->setEnabled(false);
    for (Rigidbody* bone : {&hipBody, &thighBody}) {
        bone->GetComponent<BoxCollider>()->setEnabled(true);
        bone->isKinematic = false;
    }
    Steps(1);
    // The bones; the main body, kinematic and without its collider now, is left out.
    EXPECT_EQ(world.SimulatedBodyCount(), 2);
    // One step of falling from where the animation had them (g dt^2 = 4 mm),
    // from rest: nothing of the walk or of the time out of the world.
    EXPECT_LT(Vector3::Distance(hip.transform().position(), hipAt), 0.01f);
    EXPECT_LT(Vector3::Distance(thigh.transform().position(), thighAt), 0.01f);
    EXPECT_LT(hipBody.velocity().magnitude(), 0.5f);

    // The death blow pushes the hip; the thigh comes along on its joint.
    hipBody.setVelocity({4, 0, 0});
    Steps(30);
    EXPECT_GT(thigh.transform().position().x - thighAt.x, 0.8f);
    const Vector3 pivotOnHip = hip.transform().TransformPoint({0, -0.2f, 0});
    const Vector3 pivotOnThigh = thigh.transform().TransformPoint(joint.anchor);
    EXPECT_LT(Vector3::Distance(pivotOnHip, pivotOnThigh), 0.03f);
}

// A kinematic paddle whose collider goes off, is carried 5 m away, and comes
// on again: back at its transform's pose, without a speed from the jump.
TEST_F(ParkedBodyTest, ColliderEnabledAgainBringsTheBodyBackWhereItsTransformIs)
{
    GameObject& paddle = MakeBox("Paddle", {0, 1, 0}, {2, 0.2f, 2});
    Rigidbody& body = paddle.AddComponent<Rigidbody>();
    body.isKinematic = true;
    PhysicsWorld& world = PhysicsWorld::Get();
    Steps(2);
    EXPECT_EQ(world.SimulatedBodyCount(), 1);

    paddle.GetComponent<BoxCollider>()->setEnabled(false);
    Steps(1);
    EXPECT_EQ(world.SimulatedBodyCount(), 0);
    for (int i = 0; i < 5; ++i) {
        paddle.transform().Translate({1, 0, 0}, Space::World);
        Steps(1);
    }
    paddle.GetComponent<BoxCollider>()->setEnabled(true);
    Steps(1);
    EXPECT_EQ(world.SimulatedBodyCount(), 1);
    EXPECT_LT(body.velocity().magnitude(), 1e-3f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({5, 3, 0}, Vector3::down(), hit, 10));
    EXPECT_NEAR(hit.point.y, 1.1f, 1e-3f);
    EXPECT_FALSE(Physics::Raycast({0, 3, 0}, Vector3::down(), hit, 10));
}

// A bone without a collider under a walking parent turned dynamic falls from
// where the parent took it; a kinematic shoulder without a collider that
// holds a dynamic arm by a joint is simulated all along, or the arm would fall.
TEST_F(ParkedBodyTest, TurnedDynamicItFallsFromItsPoseAndHoldingAJointItIsNeverLeftOut)
{
    {
        GameObject& walker = GameObject::Create("Walker");
        GameObject& bone = GameObject::Create("Bone", &walker.transform());
        bone.transform().setLocalPosition({0, 10, 0});
        Rigidbody& body = bone.AddComponent<Rigidbody>();
        body.isKinematic = true;
        for (int i = 0; i < 20; ++i) {
            walker.transform().Translate({0.1f, 0, 0}, Space::World);
            Steps(1);
        }
        EXPECT_EQ(PhysicsWorld::Get().SimulatedBodyCount(), 0);
        body.isKinematic = false;
        const int n = 25;
        Steps(n);
        // Each step adds g dt to the speed and then moves by it:
        // g dt^2 n (n + 1) / 2 = 9.81 * 0.0004 * 325 = 1.2753 m at 50 steps a second.
        const float dt = Time::fixedDeltaTime;
        const float drop = 9.81f * dt * dt * n * (n + 1) / 2;
        EXPECT_NEAR(bone.transform().position().y, 10 - drop, 0.01f);
        EXPECT_NEAR(bone.transform().position().x, 2.0f, 1e-3f);
        EXPECT_EQ(PhysicsWorld::Get().SimulatedBodyCount(), 1);
        DestroyImmediate(walker);
    }
    {
        GameObject& shoulder = GameObject::Create("Shoulder");
        shoulder.transform().setPosition({0, 5, 0});
        shoulder.AddComponent<Rigidbody>().isKinematic = true;
        GameObject& arm = MakeArm({1, 5, 0}).gameObject();
        auto& joint = arm.AddComponent<CharacterJoint>();
        joint.connectedBody = shoulder.GetComponent<Rigidbody>();
        joint.anchor = {-1, 0, 0};
        Steps(50);
        EXPECT_EQ(PhysicsWorld::Get().SimulatedBodyCount(), 2);
        EXPECT_LT(Vector3::Distance(arm.transform().TransformPoint(joint.anchor), {0, 5, 0}), 0.02f);
    }
}

}  // namespace
}  // namespace sq
