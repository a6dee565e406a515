#include <gtest/gtest.h>

#include <vector>

#include "PhysicsTestKit.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/TerrainCollider.h"

namespace sq {
namespace {

using namespace testkit;

// A pile of bodies tumbling down uneven ground while a controller walks
// through them; every position at the end, in creation order.
std::vector<Vector3> RunScene()
{
    Engine engine;
    RegisterPhysicsTypes();
    GameObject& land = GameObject::Create("Land");
    land.transform().setPosition({-10, 0, -10});
    auto& terrain = land.AddComponent<TerrainCollider>();
    terrain.resolution = 9;
    terrain.size = {20, 3, 20};
    for (int z = 0; z < 9; ++z) {
        for (int x = 0; x < 9; ++x)
            terrain.heights.push_back(static_cast<float>((x * 7 + z * 3) % 5) * 0.1f);
    }
    std::vector<Transform*> tracked;
    for (int i = 0; i < 24; ++i) {
        GameObject& go = GameObject::Create("Body");
        go.transform().SetPositionAndRotation(
            {static_cast<float>(i % 4) * 0.7f - 1, 3.0f + static_cast<float>(i) * 0.6f,
             static_cast<float>(i % 3) * 0.5f},
            Quaternion::Euler(static_cast<float>(i) * 13, static_cast<float>(i) * 7, 0));
        if (i % 2) {
            go.AddComponent<BoxCollider>().size = {0.6f, 0.4f, 0.8f};
        } else {
            go.AddComponent<SphereCollider>().radius = 0.35f;
        }
        go.AddComponent<Rigidbody>().mass = 1.0f + static_cast<float>(i % 3);
        tracked.push_back(&go.transform());
    }
    CharacterController& cc = MakeWalker("Snake", {-6, 3, 0.5f});
    tracked.push_back(&cc.transform());
    for (int frame = 0; frame < 240; ++frame) {
        cc.Move({4 * kFrame, -2 * kFrame, 0});
        engine.Frame(kFrame);
    }
    std::vector<Vector3> out;
    for (Transform* t : tracked)
        out.push_back(t->position());
    return out;
}

TEST(DeterminismTest, TwoRunsOfOneSceneEndInTheSamePlaces)
{
    const auto first = RunScene();
    const auto second = RunScene();
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i) {
        // Bit for bit, not within a tolerance.
        EXPECT_EQ(first[i].x, second[i].x) << i;
        EXPECT_EQ(first[i].y, second[i].y) << i;
        EXPECT_EQ(first[i].z, second[i].z) << i;
    }
    // And something did happen: the pile spread and the walker got through or around it.
    EXPECT_GT(first.back().x, -2.0f);
}

}  // namespace
}  // namespace sq
