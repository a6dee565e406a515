#include <gtest/gtest.h>

#include "AnimalFixture.h"
#include "enemies/Breakable.h"
#include "enemies/FloatingHealthBars.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/SphereCollider.h"
#include "platform/reflect/Resources.h"

namespace sq {
namespace {

// Two hits 1.5 s apart: the bar hides 2 s after the first; health may go
// below zero and the fill then shows empty.
TEST_F(AnimalTest, AFloatingHealthBarHidesTwoSecondsAfterTheFirstHit)
{
    Engine::DeferredLifecycle deferred(engine);
    GameObject& owner = GameObject::Create("Scarecrow");
    GameObject& bar = GameObject::Create("Bar", &owner.transform());
    auto& fill = bar.AddComponent<Image>();
    auto& bars = owner.AddComponent<FloatingHealthBars>();
    bars.HealthImage = &fill;
    bars.FloatingHealths = &bar;
    deferred.Close();
    Frame();
    EXPECT_FALSE(bar.activeSelf());

    bars.HitDamage(30);
    EXPECT_TRUE(bar.activeSelf());
    EXPECT_FLOAT_EQ(fill.fillAmount(), 0.7f);
    Advance(1.5f);
    bars.HitDamage(90);
    EXPECT_EQ(bars.Health, -20);
    EXPECT_FLOAT_EQ(fill.fillAmount(), 0);
    Advance(0.4f);
    EXPECT_TRUE(bar.activeSelf());
    Advance(0.2f);
    EXPECT_FALSE(bar.activeSelf()) << "hidden 2 s after the first hit, though the second was later";
}

// Whatever is not the snake passes through; the snake's two colliders
// entering in one step break it once, its pieces one unit up.
TEST_F(AnimalTest, ACrateBreaksOnceAndOnlyForTheSnake)
{
    Engine::DeferredLifecycle deferred(engine);
    GameObject& crate = Instantiate(*Resources::Load("Crate"), Vector3{3, 0, 3}, Quaternion::identity());
    crate.name = "Crate1";
    deferred.Close();
    Ref<GameObject> crateRef = &crate;

    // Walkers as the snake is built: a character controller with a second
    // collider (its jaw) that reaches the crate in the same step.
    auto walker = [](const char* name, const char* tag, float x) -> CharacterController& {
        GameObject& go = GameObject::Create(name);
        go.tag = tag;
        go.transform().setPosition({x, 0.05f, 0});
        auto& controller = go.AddComponent<CharacterController>();
        controller.height = 1;
        controller.radius = 0.35f;
        controller.center = {0, 0.5f, 0};
        GameObject& jaw = GameObject::Create("Jaw", &go.transform());
        jaw.transform().setLocalPosition({0, 0.5f, 0.3f});
        jaw.AddComponent<SphereCollider>().radius = 0.3f;
        return controller;
    };
    auto walkThrough = [&](CharacterController& controller) {
        for (int i = 0; i < 80 && crateRef; ++i) {
            controller.Move({0, -0.01f, 3 * kStep});
            Frame();
        }
        Frame();
    };
    CharacterController& stranger = walker("Stranger", "Enemy", 3);
    walkThrough(stranger);
    EXPECT_TRUE(crateRef);
    EXPECT_EQ(Count("With its Destroyed Version"), 0);
    Destroy(stranger.gameObject());
    Frame();

    walkThrough(walker("SnakeBody", "Player", 3));
    EXPECT_FALSE(crateRef) << "destroyed at the end of the frame it broke in";
    EXPECT_EQ(Count("Switching Crate1 With its Destroyed Version"), 1);
    const auto pieces = GameObject::FindGameObjectsWithTag("Broken");
    ASSERT_EQ(pieces.size(), 6u) << "one broken copy";
    EXPECT_FLOAT_EQ(pieces[0]->transform().parent()->position().y, 1.0f);
    EXPECT_FLOAT_EQ(pieces[0]->transform().parent()->position().x, 3.0f);
}

}  // namespace
}  // namespace sq
