#include <gtest/gtest.h>

#include "SnakeFixture.h"
#include "platform/cameras/Camera.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"

namespace sq {
namespace {

// The turning step against a hand-worked case: from yaw 0 toward 90 with a
// smoothing time of 0.4 s over 0.1 s: omega 5, x 0.5, e = 1 / 1.649375 =
// 0.606290, c -90, k -45, velocity 225 e = 136.415, result 90 - 135 e = 8.151.
TEST(SnakeTurnTest, SmoothTurnHandWorked)
{
    float velocity = 0;
    EXPECT_NEAR(SnakeController::SmoothTurn(0, 90, velocity, 0.4f, 0.1f), 8.151f, 1e-3f);
    EXPECT_NEAR(velocity, 136.415f, 1e-2f);

    // Across north: 350 toward 10 goes the short way, up past 360.
    velocity = 0;
    const float across = SnakeController::SmoothTurn(350, 10, velocity, 0.4f, 0.1f);
    EXPECT_NEAR(across, 350 + 20 * (1 - 1.5f * 0.606290f), 1e-3f);

    // A turn rate that would carry past the goal stops on it: from 0 toward
    // 10 at 500 deg/s, c -10, k 45, result 10 + 35 e = 31.2 > 10, so 10 and rest.
    velocity = 500;
    EXPECT_FLOAT_EQ(SnakeController::SmoothTurn(0, 10, velocity, 0.4f, 0.1f), 10);
    EXPECT_FLOAT_EQ(velocity, 0);
}

class SnakeMovementTest : public SnakeTest {
protected:
    void SetUp() override
    {
        SnakeTest::SetUp();
        GameObject& ground = GameObject::Create("Ground");
        ground.transform().setPosition({0, -0.5f, 0});
        ground.AddComponent<BoxCollider>().size = {100, 1, 100};
        GameObject& cam = GameObject::Create("Camera");
        cam.tag = "MainCamera";
        camera = &cam.AddComponent<Camera>();
        snake->transform().setPosition({0, 0.6f, 0});
        auto& mover = snake->gameObject().AddComponent<CharacterController>();
        mover.height = 1;
        mover.radius = 0.3f;
        snake->characterController = &mover;
        snake->inputBy = SnakeController::InputDevice::MouseKeyboard;
        snake->downForce = 1;
    }

    void Stick(float h, float v)
    {
        engine.input().FeedAxis("Horizontal", h);
        engine.input().FeedAxis("Vertical", v);
    }

    Vector3 Walk(float seconds)
    {
        const Vector3 before = snake->transform().position();
        Run(seconds);
        Vector3 d = snake->transform().position() - before;
        d.y = 0;
        return d;
    }

    Camera* camera = nullptr;
};

// Stick forward runs along the camera's heading at 2.3 m/s; a camera turned
// 90 degrees turns the walk with it.
TEST_F(SnakeMovementTest, ForwardFollowsTheCamerasYaw)
{
    Activate();
    Run(0.3f);  // settle on the ground
    camera->transform().setEulerAngles({0, 90, 0});
    Stick(0, 1);
    const Vector3 d = Walk(1);
    EXPECT_NEAR(d.x, 2.3f, 0.1f);
    EXPECT_NEAR(d.z, 0, 0.05f);
    EXPECT_GT(snake->transform().eulerAngles().y, 60);
}

// A camera tilted 60 degrees down keeps half of the forward axis after its
// vertical part is dropped; sideways keeps all of it.
TEST_F(SnakeMovementTest, TiltedCameraSlowsForwardOnly)
{
    Activate();
    Run(0.3f);
    camera->transform().setEulerAngles({60, 0, 0});
    Stick(0, 1);
    const float forward = Walk(1).magnitude();
    Stick(1, 0);
    const float sideways = Walk(1).magnitude();
    EXPECT_NEAR(forward, 2.3f * 0.5f, 0.08f);
    EXPECT_NEAR(sideways, 2.3f, 0.08f);
}

// Below 0.1 the stick neither moves nor turns the snake, and a standing snake
// gets no gravity: left in the air, it stays there.
TEST_F(SnakeMovementTest, SmallDeflectionAndStandingStill)
{
    snake->transform().setPosition({0, 3, 0});
    Activate();
    const Vector3 start = snake->transform().position();
    Stick(0.05f, 0.05f);
    Run(1);
    EXPECT_EQ(snake->transform().position(), start);
    EXPECT_NEAR(snake->transform().eulerAngles().y, 0, 1e-3f);
    EXPECT_NEAR(Get<float>("magnitude"), 0.0707f, 1e-3f);

    Stick(0, 0);
    Run(1);
    EXPECT_EQ(snake->transform().position(), start);
    EXPECT_EQ(Get<float>("magnitude"), 0);
}

// Shift toggles the sprint (1.5 times the speed); pressed twice it walks again.
TEST_F(SnakeMovementTest, ShiftTogglesSprint)
{
    Activate();
    Run(0.3f);
    engine.input().FeedKey(KeyCode::LeftShift, true);
    Stick(0, 1);
    Run(kStep);
    engine.input().FeedKey(KeyCode::LeftShift, false);
    EXPECT_TRUE(Get<bool>("isSprinting"));
    EXPECT_NEAR(Walk(1).magnitude(), 2.3f * 1.5f, 0.1f);
    EXPECT_FLOAT_EQ(Get<float>("magnitude"), 1.5f);
    engine.input().FeedKey(KeyCode::LeftShift, true);
    Run(kStep);
    engine.input().FeedKey(KeyCode::LeftShift, false);
    EXPECT_FALSE(Get<bool>("isSprinting"));
}

}  // namespace
}  // namespace sq
