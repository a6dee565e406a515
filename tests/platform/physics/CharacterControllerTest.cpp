#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "PhysicsTestKit.h"
#include "platform/core/Time.h"
#include "platform/physics/TerrainCollider.h"

namespace sq {
namespace {

using namespace testkit;

class CharacterControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterPhysicsTypes();
        MakeBox("Ground", {0, -0.5f, 0}, {40, 1, 40});
    }

    // Walks the controller toward +Z for `seconds`, with gravity held while airborne.
    void Walk(CharacterController& cc, Vector3 velocity, float seconds)
    {
        float fall = 0;
        for (long i = 0; i < std::lround(seconds / kFrame); ++i) {
            fall = cc.isGrounded() ? -1.0f : fall - 9.81f * kFrame;
            cc.Move({velocity.x * kFrame, fall * kFrame, velocity.z * kFrame});
            engine.Frame(kFrame);
        }
    }

    Engine engine;
};

// A box ramp whose top face rises toward +Z from the ground at z = 2.
GameObject& MakeRamp(float degrees)
{
    const float a = degrees * Mathf::Deg2Rad;
    const Vector3 up{0, std::cos(a), -std::sin(a)}, forward{0, std::sin(a), std::cos(a)};
    return MakeBox("Ramp", Vector3{0, 0, 2} + forward * 5.0f - up * 0.1f, {4, 0.2f, 10},
                   Quaternion::Euler(-degrees, 0, 0));
}

// A height field rising toward +Z at `degrees` from the ground at z = 2.
void MakeHill(float degrees)
{
    GameObject& go = GameObject::Create("Hill");
    go.transform().setPosition({-2, 0, 2});
    auto& hill = go.AddComponent<TerrainCollider>();
    hill.resolution = 9;
    hill.size = {4, 4, 8};
    for (int z = 0; z < 9; ++z) {
        for (int x = 0; x < 9; ++x)
            hill.heights.push_back(static_cast<float>(z) * std::tan(degrees * Mathf::Deg2Rad) / 4);
    }
}

struct Obstacle {
    const char* name;
    std::function<void()> build;
    bool climbs;
    std::function<float(float z)> surface;  // height of what it walks on at z, if it climbs
};

class Obstacles : public CharacterControllerTest, public ::testing::WithParamInterface<Obstacle> {};

TEST_P(Obstacles, ClimbsWhatIsWithinStepOffsetAndSlopeLimit)
{
    const Obstacle& o = GetParam();
    o.build();
    CharacterController& cc = MakeWalker("Snake", {0, 1.1f, -1});
    Recorder& rec = cc.gameObject().AddComponent<Recorder>();
    for (int i = 0; i < 180 && cc.transform().position().z < 4; ++i)
        Walk(cc, {0, 0, 3}, kFrame);

    const Vector3 p = cc.transform().position();
    const float bottom = p.y - 1.0f;
    if (o.climbs) {
        EXPECT_GE(p.z, 4.0f);
        EXPECT_TRUE(cc.isGrounded());
        // Resting on the surface, within the skin and the slope's lean.
        EXPECT_GT(bottom, o.surface(p.z));
        EXPECT_LT(bottom, o.surface(p.z) + 0.15f);
    } else {
        EXPECT_LT(p.z, 2.0f);
        EXPECT_LT(bottom, 0.2f);
        EXPECT_TRUE(HasAny(cc.collisionFlags(), CollisionFlags::Sides));
    }
    bool touchedObstacle = false;
    for (const auto& h : rec.hits)
        touchedObstacle |= h.gameObject->name != "Ground";
    EXPECT_TRUE(touchedObstacle);
}

INSTANTIATE_TEST_SUITE_P(
    Walkable, Obstacles,
    ::testing::Values(Obstacle{"Ramp20", [] { MakeRamp(20); }, true,
                               [](float z) { return (z - 2) * std::tan(20 * Mathf::Deg2Rad); }},
                      Obstacle{"Ramp60", [] { MakeRamp(60); }, false, nullptr},
                      Obstacle{"Hill15", [] { MakeHill(15); }, true,
                               [](float z) { return (z - 2) * std::tan(15 * Mathf::Deg2Rad); }},
                      Obstacle{"Hill55", [] { MakeHill(55); }, false, nullptr},
                      Obstacle{"Step02",
                               [] {
                                   MakeBox("Step", {0, 0.1f, 6}, {4, 0.2f, 10});
                               },
                               true, [](float) { return 0.2f; }},
                      Obstacle{"Step05",
                               [] {
                                   MakeBox("Step", {0, 0.25f, 6}, {4, 0.5f, 10});
                               },
                               false, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// A step is climbed or not by its height, whatever the frame rate: the edge's
// normal as the capsule meets it changes with how far one frame takes it.
TEST_F(CharacterControllerTest, ClimbsStepsAlikeAtEveryFrameRate)
{
    struct Case {
        float fps, step, slopeLimit;
        bool climbs;
    };
    const Case cases[] = {
        {60, 0.25f, 45, true}, {144, 0.25f, 45, true}, {15, 0.25f, 45, true},  {60, 0.2f, 30, true},
        {144, 0.2f, 30, true}, {60, 0.45f, 45, false}, {144, 0.45f, 45, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fps) + " fps, step " + std::to_string(c.step) + ", slope limit " +
                     std::to_string(c.slopeLimit));
        GameObject& step = MakeBox("Step", {0, c.step / 2, 6}, {4, c.step, 8});
        const float x = -15.0f + 5.0f * static_cast<float>(n++);  // each walker on its own lane
        step.transform().setPosition({x, c.step / 2, 6});
        CharacterController& cc = MakeWalker("Snake", {x, 1.1f, 0});
        cc.stepOffset = 0.3f;
        cc.slopeLimit = c.slopeLimit;
        const float dt = 1.0f / c.fps;
        float fall = 0;
        for (long i = 0; i < std::lround(2.5f / dt); ++i) {
            fall = cc.isGrounded() ? -1.0f : fall - 9.81f * dt;
            cc.Move({0, fall * dt, 3 * dt});
            engine.Frame(dt);
        }
        const Vector3 p = cc.transform().position();
        if (c.climbs) {
            EXPECT_GT(p.z, 6.0f);
            EXPECT_NEAR(p.y - 1.0f, c.step, 0.12f) << "standing on the step";
        } else {
            EXPECT_LT(p.z, 2.1f);
            EXPECT_LT(p.y - 1.0f, 0.12f);
        }
        Destroy(cc.gameObject());
        Destroy(step);
        engine.Frame(dt);
    }
}

TEST_F(CharacterControllerTest, SlidesAlongAWallAndReportsItsNormal)
{
    MakeBox("Wall", {2.5f, 1, 0}, {1, 2, 20});
    CharacterController& cc = MakeWalker("Snake", {0, 1.1f, 0});
    Recorder& rec = cc.gameObject().AddComponent<Recorder>();
    Walk(cc, {2, 0, 2}, 1.0f);

    const Vector3 p = cc.transform().position();
    EXPECT_NEAR(p.x, 2.0f - 0.5f - cc.skinWidth, 0.02f);  // against the wall, the skin away
    EXPECT_NEAR(p.z, 2.0f, 0.1f);                         // the along-wall part of the move kept going
    EXPECT_TRUE(HasAny(cc.collisionFlags(), CollisionFlags::Sides));
    EXPECT_TRUE(cc.isGrounded());

    const ControllerColliderHit* wall = nullptr;
    for (const auto& h : rec.hits) {
        if (h.gameObject->name == "Wall") wall = &h;
    }
    ASSERT_NE(wall, nullptr);
    EXPECT_NEAR(wall->normal.x, -1.0f, 1e-3f);
    EXPECT_NEAR(wall->normal.y, 0.0f, 1e-3f);
    EXPECT_NEAR(wall->point.x, 2.0f, 1e-2f);
    EXPECT_EQ(wall->controller, &cc);
    EXPECT_EQ(wall->collider, wall->gameObject->GetComponent<BoxCollider>());
    EXPECT_EQ(wall->rigidbody, nullptr);
}

TEST_F(CharacterControllerTest, TellsOfEachColliderOncePerMoveWithItsBody)
{
    GameObject& crate = MakeBox("Crate", {0, 0.5f, 1.2f}, {1, 1, 1});
    Rigidbody& body = crate.AddComponent<Rigidbody>();
    body.isKinematic = true;
    CharacterController& cc = MakeWalker("Snake", {0, 1.1f, 0});
    Recorder& rec = cc.gameObject().AddComponent<Recorder>();
    engine.Frame(kFrame);

    rec.hits.clear();
    cc.Move({0, -0.05f, 0.5f});
    ASSERT_EQ(rec.hits.size(), 2u);  // the crate ahead and the ground below, once each
    const ControllerColliderHit& ahead = rec.hits[0].gameObject == &crate ? rec.hits[0] : rec.hits[1];
    const ControllerColliderHit& below = rec.hits[0].gameObject == &crate ? rec.hits[1] : rec.hits[0];
    EXPECT_EQ(ahead.gameObject, &crate);
    EXPECT_EQ(ahead.rigidbody, &body);
    EXPECT_NEAR(ahead.normal.z, -1.0f, 1e-3f);
    EXPECT_NEAR(ahead.moveDirection.magnitude(), 1.0f, 1e-5f);
    EXPECT_EQ(below.gameObject->name, "Ground");
    EXPECT_NEAR(below.normal.y, 1.0f, 1e-3f);
    EXPECT_EQ(cc.collisionFlags(), CollisionFlags::Sides | CollisionFlags::Below);
}

// Debris that a break throws around the walker overlaps its capsule. The
// debris gives way; the walker is never pushed into the ground below it,
// which it would then fall through.
TEST_F(CharacterControllerTest, DebrisOverlappingTheCapsuleNeverPushesItIntoTheGround)
{
    // A flat height field at y = 0 beside the fixture's box ground.
    GameObject& field = GameObject::Create("Field");
    field.transform().setPosition({30, 0, -10});
    auto& flat = field.AddComponent<TerrainCollider>();
    flat.resolution = 9;
    flat.size = {20, 1, 20};
    flat.heights.assign(81, 0.0f);

    struct Case {
        const char* where;
        float x;        // lane on the ground
        float offset;   // of the slab's centre above the capsule's centre (m)
    };
    // The capsule spans 1 m either side of its centre; a 0.1 m slab 0.85 m
    // above it is 0.1 m deep into the capsule's top, at 0.7 m 0.25 m deep.
    const Case cases[] = {
        {"terrain, top", 34, 0.85f},     {"terrain, deep in the top", 38, 0.7f},
        {"terrain, across", 42, 0.0f},   {"terrain, under", 46, -0.95f},
        {"box, deep in the top", 0, 0.7f}, {"box, under", 4, -0.95f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        // Standing: centre 1 m above the ground, plus the skin.
        CharacterController& cc = MakeWalker("Snake", {c.x, 1.08f, 0});
        Walk(cc, {0, 0, 0}, 0.2f);
        GameObject& slab = MakeBox("Slab", {c.x, 1.08f + c.offset, 0}, {1, 0.1f, 1});
        slab.AddComponent<Rigidbody>().mass = 0.6f;
        float lowest = cc.transform().position().y;
        for (int i = 0; i < 60; ++i) {
            Walk(cc, {0, 0, 2}, kFrame);
            lowest = Mathf::Min(lowest, cc.transform().position().y);
        }
        EXPECT_GT(lowest, 0.95f) << "sank into the ground";
        EXPECT_NEAR(cc.transform().position().y, 1.08f, 0.05f) << "standing on the ground";
        EXPECT_GT(cc.transform().position().z, 1.5f) << "walked on";
        Destroy(slab);
        Destroy(cc.gameObject());
        engine.Frame(kFrame);
    }
}

}  // namespace
}  // namespace sq
