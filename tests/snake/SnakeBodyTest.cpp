#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Transform.h"
#include "snake/SnakeBody.h"

namespace sq {
namespace {

struct RestCase {
    const char* name;
    float swing;       // degrees
    bool followPath;
    Vector3 first;     // the first segment, from the head (model facing +z)
    Vector3 turned;    // the same after the model turned 90 degrees about up
};

class SnakeBodyRest : public ::testing::TestWithParam<RestCase> {};

// A model facing +z with its head at its origin and segments 0.3 m apart.
// At rest the first segment lies 0.3 m of trail behind the head: straight,
// or, swinging 40 degrees over a 2 m wave, along four quarter steps turned
// 0, 9.34, 18.16 and 25.98 degrees: 0.075 x (0 + 0.1623 + 0.3117 + 0.4381)
// = 0.0684 m aside and 0.075 x (1 + 0.9867 + 0.9502 + 0.8989) = 0.2877 m
// back. A model that does not travel keeps the shape as it turns; one that
// follows its path leaves the segment where the head was.
TEST_P(SnakeBodyRest, LiesInItsRestShapeAndTurnsWithADisplayModel)
{
    const RestCase& c = GetParam();
    Engine engine;
    GameObject& model = GameObject::Create("Model");
    GameObject& head = GameObject::Create("Head", &model.transform());
    model.SetActive(false);
    auto& body = model.AddComponent<SnakeBody>();
    body.head = &head.transform();
    for (int i = 0; i < 3; ++i) body.segments.emplace_back(&GameObject::Create("Seg", &model.transform()).transform());
    body.restSwing = c.swing;
    body.restWaveLength = 2;
    body.followPath = c.followPath;
    model.SetActive(true);
    engine.Frame(1.0f / 60);

    const Vector3 first = body.segments[0]->position();
    EXPECT_NEAR(first.x, c.first.x, 1e-3f);
    EXPECT_NEAR(first.z, c.first.z, 1e-3f);
    EXPECT_NEAR(Vector3::Distance(body.segments[1]->position(), first), 0.3f, 0.01f);

    model.transform().setRotation(Quaternion::Euler(0, 90, 0));
    engine.Frame(1.0f / 60);
    const Vector3 turned = body.segments[0]->position();
    EXPECT_NEAR(turned.x, c.turned.x, 1e-3f);
    EXPECT_NEAR(turned.z, c.turned.z, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    SnakeBody, SnakeBodyRest,
    ::testing::Values(RestCase{"Straight", 0, false, {0, 0, -0.3f}, {-0.3f, 0, 0}},
                      RestCase{"SwingingInAnS", 40, false, {-0.0684f, 0, -0.2877f}, {-0.2877f, 0, 0.0684f}},
                      RestCase{"FollowingItsPath", 0, true, {0, 0, -0.3f}, {0, 0, -0.3f}}),
    [](const auto& info) { return std::string(info.param.name); });

// The head walks 1 m north, then 1 m east, at 1 m/s (a sixtieth of a metre
// a frame, far below a quarter spacing): the first segment follows its path,
// 0.3 m behind it on the east leg, at (0.7, 0, 1).
TEST(SnakeBodyTest, SegmentsFollowASlowHeadRoundACorner)
{
    Engine engine;
    GameObject& model = GameObject::Create("Model");
    GameObject& head = GameObject::Create("Head", &model.transform());
    model.SetActive(false);
    auto& body = model.AddComponent<SnakeBody>();
    body.head = &head.transform();
    for (int i = 0; i < 3; ++i) body.segments.emplace_back(&GameObject::Create("Seg", &model.transform()).transform());
    model.SetActive(true);
    engine.Frame(1.0f / 60);
    for (int leg = 0; leg < 2; ++leg) {
        for (int frame = 1; frame <= 60; ++frame) {
            const float t = static_cast<float>(frame) / 60;
            head.transform().setPosition(leg == 0 ? Vector3{0, 0, t} : Vector3{t, 0, 1});
            engine.Frame(1.0f / 60);
        }
    }
    const Vector3 first = body.segments[0]->position();
    EXPECT_NEAR(first.x, 0.7f, 0.01f);
    EXPECT_NEAR(first.z, 1.0f, 0.01f);
}

}  // namespace
}  // namespace sq
