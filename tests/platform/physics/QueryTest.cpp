#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "PhysicsTestKit.h"
#include "platform/core/Assets.h"
#include "platform/core/HeightField.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/TerrainCollider.h"

namespace sq {
namespace {

using namespace testkit;

class QueryTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterPhysicsTypes(); }
    Engine engine;
};

struct DownRay {
    float height;
    bool hits;
};

class GroundRay : public QueryTest, public ::testing::WithParamInterface<DownRay> {};

TEST_P(GroundRay, FindsTheGroundWithinFiveUnitsOnly)
{
    GameObject& ground = MakeBox("Ground", {0, -0.5f, 0}, {20, 1, 20});
    const DownRay& c = GetParam();
    RaycastHit hit;
    const bool found = Physics::Raycast({1, c.height, 2}, {0, -3, 0}, hit, 5.0f);
    EXPECT_EQ(found, c.hits);
    EXPECT_EQ(Physics::Raycast({1, c.height, 2}, Vector3::down(), 5.0f), c.hits);
    if (found) {
        EXPECT_NEAR(hit.distance, c.height, 1e-3f);
        EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f);
        EXPECT_NEAR(hit.point.x, 1.0f, 1e-4f);
        EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
        EXPECT_EQ(hit.collider.get(), ground.GetComponent<BoxCollider>());
        EXPECT_EQ(hit.transform(), &ground.transform());
    }
}

INSTANTIATE_TEST_SUITE_P(Heights, GroundRay,
                         ::testing::Values(DownRay{0.5f, true}, DownRay{3.0f, true}, DownRay{4.98f, true},
                                           DownRay{5.02f, false}, DownRay{8.0f, false}));

TEST_F(QueryTest, RaysSeeTheTerrainWhereItsHeightsSayAndTellTriggersApart)
{
    // A 5 x 5 field over 8 x 8 units whose height rises with x and z.
    GameObject& land = GameObject::Create("Land");
    land.transform().setPosition({-2, 1, -3});
    auto& terrain = land.AddComponent<TerrainCollider>();
    terrain.resolution = 5;
    terrain.size = {8, 2, 8};
    for (int z = 0; z < 5; ++z) {
        for (int x = 0; x < 5; ++x)
            terrain.heights.push_back(0.1f * static_cast<float>(x) + 0.05f * static_cast<float>(z * z));
    }
    for (Vector3 at : {Vector3{0, 0, 0}, Vector3{3.3f, 0, 1.7f}, Vector3{-1.1f, 0, 4.2f}}) {
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast({at.x, 20, at.z}, Vector3::down(), hit));
        EXPECT_NEAR(hit.point.y, terrain.SampleHeight(at), 1e-3f) << at.x << " " << at.z;
        EXPECT_EQ(hit.collider.get(), &terrain);
        EXPECT_GE(hit.triangleIndex, 0);
        EXPECT_NEAR(terrain.ClosestPoint({at.x, 20, at.z}).y, hit.point.y, 1e-3f);
    }
    EXPECT_FALSE(Physics::Raycast({7, 20, 0}, Vector3::down()));  // past its edge

    GameObject& zone = MakeBox("Zone", {0, 10, 0}, {2, 2, 2});
    zone.GetComponent<BoxCollider>()->isTrigger = true;
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 20, 0}, Vector3::down(), hit));
    EXPECT_EQ(hit.collider->gameObject().name, "Zone");
    ASSERT_TRUE(Physics::Raycast({0, 20, 0}, Vector3::down(), hit, Mathf::Infinity, Physics::AllLayers,
                                 QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider->gameObject().name, "Land");
    const auto all = Physics::RaycastAll({0, 20, 0}, Vector3::down());
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].collider->gameObject().name, "Zone");
    EXPECT_EQ(all[1].collider->gameObject().name, "Land");
}

// The collider reads the shared asset, and a refill of the asset reshapes the
// ground at the next step without touching the collider.
TEST_F(QueryTest, TerrainFollowsItsSharedHeightField)
{
    HeightField* field = Assets::Named<HeightField>("QueryTestRamp");
    // Rises 1 m per 8 m along x: a sample of 1 is 2 m, the fraction is x / 16.
    field->Generate(9, {8, 2, 8}, [](float x, float) { return x / 16; });
    GameObject& land = GameObject::Create("Land");
    land.transform().setPosition({-2, 1, -3});
    auto& terrain = land.AddComponent<TerrainCollider>();
    terrain.heightField = field;
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({2, 20, 0}, Vector3::down(), hit));
    EXPECT_NEAR(hit.point.y, 1.5f, 1e-3f);  // local x = 4: 0.5 m above the origin's 1 m
    EXPECT_NEAR(terrain.SampleHeight({2, 0, 0}), 1.5f, 1e-4f);

    field->Generate(9, {8, 2, 8}, [](float, float) { return 0.25f; });
    engine.Frame(kFrame);
    ASSERT_TRUE(Physics::Raycast({2, 20, 0}, Vector3::down(), hit));
    EXPECT_NEAR(hit.point.y, 1.5f, 1e-3f);
    ASSERT_TRUE(Physics::Raycast({-1.5f, 20, 0}, Vector3::down(), hit));
    EXPECT_NEAR(hit.point.y, 1.5f, 1e-3f);  // flat now: the low end rose too

    // A list that does not fit is logged and leaves flat, usable ground.
    field->Assign(9, {8, 2, 8}, {1, 2, 3});
    EXPECT_TRUE(field->valid());
    engine.Frame(kFrame);
    ASSERT_TRUE(Physics::Raycast({2, 20, 0}, Vector3::down(), hit));
    EXPECT_NEAR(hit.point.y, 1.0f, 1e-3f);
}

// Colliders joining and leaving a world that has been stepping: one that
// joins is found where it is moved to, one that leaves is found no more,
// and the one beside them is found all along.
TEST_F(QueryTest, CollidersJoiningAndLeavingARunningWorldAreFollowed)
{
    MakeBox("Post", {0, 0, 0}, {1, 1, 1});
    Frames(engine, 3);
    auto hitAt = [](float x) {
        RaycastHit hit;
        return Physics::Raycast({x, 10, 0}, {0, -1, 0}, hit, 20.0f) ? hit.collider->gameObject().name
                                                                   : std::string("none");
    };
    GameObject& crate = MakeBox("Crate", {5, 0, 0}, {1, 1, 1});
    engine.Frame(kFrame);
    EXPECT_EQ(hitAt(5), "Crate");
    crate.transform().setPosition({8, 0, 0});
    engine.Frame(kFrame);
    EXPECT_EQ(hitAt(5), "none");
    EXPECT_EQ(hitAt(8), "Crate");
    Destroy(crate);
    engine.Frame(kFrame);
    EXPECT_EQ(hitAt(8), "none");
    GameObject& rock = MakeBox("Rock", {-4, 0, 0}, {1, 1, 1});
    engine.Frame(kFrame);
    rock.transform().setPosition({-6, 0, 0});
    engine.Frame(kFrame);
    EXPECT_EQ(hitAt(-6), "Rock");
    EXPECT_EQ(hitAt(-4), "none");
    EXPECT_EQ(hitAt(0), "Post");
}

TEST_F(QueryTest, OverlapSphereFindsWhatItTouchesInJoiningOrder)
{
    GameObject& far = MakeBox("Far", {10, 0, 0}, {1, 1, 1});
    GameObject& near = MakeBox("Near", {1.2f, 0, 0}, {1, 1, 1});
    GameObject& ball = GameObject::Create("Ball");
    ball.transform().setPosition({0, 0, -1.4f});
    ball.AddComponent<SphereCollider>();
    GameObject& marked = MakeBox("OtherLayer", {0, 0, 1.2f}, {1, 1, 1});
    marked.layer = 9;
    (void)far;

    const auto found = Physics::OverlapSphere(Vector3::zero(), 1.0f);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0], near.GetComponent<BoxCollider>());
    EXPECT_EQ(found[1], ball.GetComponent<SphereCollider>());
    EXPECT_EQ(found[2], marked.GetComponent<BoxCollider>());
    EXPECT_EQ(Physics::OverlapSphere(Vector3::zero(), 1.0f, ~(1 << 9)).size(), 2u);
}

struct Shape {
    const char* name;
    std::function<Collider&(GameObject&)> make;
    Vector3 query;
    Vector3 closest;
    Vector3 boundsSize;
};

class ShapeGeometry : public QueryTest, public ::testing::WithParamInterface<Shape> {};

TEST_P(ShapeGeometry, KnowsItsClosestPointAndBounds)
{
    const Shape& c = GetParam();
    GameObject& go = GameObject::Create(c.name);
    Collider& collider = c.make(go);
    const Vector3 p = collider.ClosestPoint(c.query);
    EXPECT_NEAR(p.x, c.closest.x, 1e-4f);
    EXPECT_NEAR(p.y, c.closest.y, 1e-4f);
    EXPECT_NEAR(p.z, c.closest.z, 1e-4f);
    const Vector3 size = collider.bounds().size;
    EXPECT_NEAR(size.x, c.boundsSize.x, 1e-4f);
    EXPECT_NEAR(size.y, c.boundsSize.y, 1e-4f);
    EXPECT_NEAR(size.z, c.boundsSize.z, 1e-4f);
    // What a ray from the query point toward the closest point finds agrees.
    if (!(p == c.query)) {
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(c.query, p - c.query, hit));
        EXPECT_NEAR(hit.distance, (p - c.query).magnitude(), 0.03f);
    }
    EXPECT_EQ(collider.ClosestPoint(go.transform().position()), go.transform().position());
}

const float kRoot2 = std::sqrt(2.0f);

INSTANTIATE_TEST_SUITE_P(
    Kinds, ShapeGeometry,
    ::testing::Values(Shape{"TurnedBox",
                            [](GameObject& go) -> Collider& {
                                go.transform().setRotation(Quaternion::Euler(0, 45, 0));
                                return go.AddComponent<BoxCollider>();
                            },
                            {5, 0, 0},
                            {kRoot2 / 2, 0, 0},
                            {kRoot2, 1, kRoot2}},
                      Shape{"ScaledSphere",
                            [](GameObject& go) -> Collider& {
                                go.transform().setLocalScale({2, 1, 1});
                                auto& s = go.AddComponent<SphereCollider>();
                                s.center = {0, 1, 0};
                                return s;
                            },
                            {0, 1, 4},
                            {0, 1, 1},
                            {2, 2, 2}},
                      Shape{"LyingCapsule",
                            [](GameObject& go) -> Collider& {
                                auto& c = go.AddComponent<CapsuleCollider>();
                                c.direction = 0;
                                c.height = 4;
                                return c;
                            },
                            {3, 2, 0},
                            {1.8f, 0.4f, 0},
                            {4, 1, 1}},
                      Shape{
                          "MeshQuad",
                          [](GameObject& go) -> Collider& {
                              auto& m = go.AddComponent<MeshCollider>();
                              m.SetMesh({{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}}, {0, 2, 1, 0, 3, 2});
                              return m;
                          },
                          {0.5f, 3, 0.25f},
                          {0.5f, 0, 0.25f},
                          {2, 0, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sq

namespace sq {
namespace {

using namespace testkit;

// A height field of 1 m cells, 16 m square around the origin, whose height
// (m) at grid column x (0..16, x = 8 at the origin) is `metres(x)`.
TerrainCollider& Land(const char* name, const std::function<float(int x)>& metres)
{
    GameObject& land = GameObject::Create(name);
    land.transform().setPosition({-8, 0, -8});
    auto& terrain = land.AddComponent<TerrainCollider>();
    terrain.resolution = 17;
    terrain.size = {16, 16, 16};
    for (int z = 0; z < 17; ++z) {
        for (int x = 0; x < 17; ++x)
            terrain.heights.push_back(metres(x) / 16);
    }
    return terrain;
}

// A plane sloping up along x at `degrees`.
TerrainCollider& Slope(float degrees)
{
    const float rise = std::tan(degrees * Mathf::Deg2Rad);
    return Land("Slope", [rise](int x) { return static_cast<float>(x) * rise; });
}

// Where something meets the terrain on a grid corner or edge, it is told the
// normal of the surface there, not one tilted toward the edge: a ball that
// lands, and a walker's capsule that comes down on it.
TEST_F(QueryTest, TerrainContactsOnItsGridCornersHaveTheFacesNormal)
{
    const float degrees = 40;
    Slope(degrees);
    const float a = degrees * Mathf::Deg2Rad;
    const Vector3 face{-std::sin(a), std::cos(a), 0};

    std::vector<Rigidbody*> balls;
    for (float x : {0.0f, 2.0f, 4.0f}) {  // above grid corners
        GameObject& ball = GameObject::Create("Ball");
        ball.transform().setPosition({x - 4, 8 + x, 4 - x});
        ball.AddComponent<SphereCollider>().radius = 0.5f;
        ball.AddComponent<Recorder>();
        Rigidbody& rb = ball.AddComponent<Rigidbody>();
        rb.setVelocity({0, -12, 0});
        balls.push_back(&rb);
    }
    CharacterController& walker = MakeWalker("Walker", {3, 12, -5});
    Recorder& walkerLog = walker.gameObject().AddComponent<Recorder>();
    for (int i = 0; i < 40; ++i) {
        walker.Move({0, -0.3f, 0});
        engine.Frame(kFrame);
    }
    for (Rigidbody* rb : balls) {
        const auto& hits = rb->GetComponent<Recorder>()->collisions;
        ASSERT_FALSE(hits.empty());
        for (const ContactPoint& p : hits.front().contacts)
            EXPECT_GT(Vector3::Dot(p.normal, face), std::cos(2 * Mathf::Deg2Rad))
                << p.normal.x << " " << p.normal.y;
    }
    ASSERT_FALSE(walkerLog.hits.empty());
    for (const ControllerColliderHit& h : walkerLog.hits)
        EXPECT_GT(Vector3::Dot(h.normal, face), std::cos(2 * Mathf::Deg2Rad))
            << h.normal.x << " " << h.normal.y;
}

// A ridge along z at x = 0: the ground rises at 20 degrees toward it from
// -x and falls at 20 degrees beyond it, in 1 m cells. A walker's capsule
// let down onto the ridge line, or a little past it, meets the grid edge
// first; the sweep tells the normal of a face there, never the cast's normal
// leaning off the edge. Right over the line either face will do; 0.1 m past
// it (less than the capsule's radius times sin 20 degrees, 0.17 m, so still
// on the edge) the face beyond does.
TEST(TerrainSweepTest, TheWalkersSweepOnATerrainRidgeTellsAFacesNormal)
{
    const float a = 20 * Mathf::Deg2Rad;
    const Vector3 rising{-std::sin(a), std::cos(a), 0}, falling{std::sin(a), std::cos(a), 0};
    struct Case {
        float x;
        bool eitherFace;
    };
    for (const Case c : {Case{0.0f, true}, Case{0.1f, false}}) {
        Engine engine;
        RegisterPhysicsTypes();
        Land("Ridge", [a](int x) { return static_cast<float>(8 - std::abs(x - 8)) * std::tan(a); });
        const float top = 8 * std::tan(a);
        CharacterController& walker = MakeWalker("Walker", {c.x, top + 3, 0.5f});
        Recorder& log = walker.gameObject().AddComponent<Recorder>();
        engine.Frame(kFrame);
        for (int i = 0; i < 12 && log.hits.empty(); ++i) {
            walker.Move({0, -0.25f, 0});
            engine.Frame(kFrame);
        }
        ASSERT_FALSE(log.hits.empty()) << c.x;
        const Vector3 n = log.hits.front().normal;
        const float best = std::max(Vector3::Dot(n, falling), c.eitherFace ? Vector3::Dot(n, rising) : -1.0f);
        EXPECT_GT(best, std::cos(1 * Mathf::Deg2Rad)) << c.x << ": " << n.x << " " << n.y << " " << n.z;
    }
}

}  // namespace
}  // namespace sq
