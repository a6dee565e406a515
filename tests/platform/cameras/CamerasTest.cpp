#include <gtest/gtest.h>

#include "platform/cameras/AxisState.h"
#include "platform/cameras/BlendListCamera.h"
#include "platform/cameras/Camera.h"
#include "platform/cameras/CameraBrain.h"
#include "platform/cameras/CameraTypes.h"
#include "platform/cameras/FreeLookCamera.h"
#include "platform/cameras/VirtualCamera.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace sq {
namespace {

class CamerasTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCameraTypes();
        GameObject& go = GameObject::Create("Main Camera");
        go.tag = "MainCamera";
        camera = &go.AddComponent<Camera>();
        brain = &go.AddComponent<CameraBrain>();
    }
    template <class T = VirtualCamera>
    T& Virtual(const char* name, int priority, Vector3 at, Transform* parent = nullptr)
    {
        GameObject& go = GameObject::Create(name, parent);
        go.transform().setPosition(at);
        T& c = go.AddComponent<T>();
        c.priority = priority;
        return c;
    }
    void Seconds(float s)
    {
        for (int i = 0, n = static_cast<int>(s * 60 + 0.5f); i < n; ++i)
            engine.Frame(1.0f / 60);
    }
    float X() const { return camera->transform().position().x; }

    Engine engine;
    Camera* camera = nullptr;
    CameraBrain* brain = nullptr;
};

TEST_F(CamerasTest, BrainBlendsToAHigherPriorityCameraAndBackWhenItGoes)
{
    VirtualCamera& start = Virtual("Start", 10, {0, 0, 0});
    VirtualCamera& win = Virtual("Win", 20, {10, 0, 0});
    win.lens.fieldOfView = 40;
    win.gameObject().SetActive(false);
    Seconds(0.5f);
    EXPECT_EQ(brain->ActiveVirtualCamera(), &start);
    EXPECT_FLOAT_EQ(X(), 0);
    EXPECT_EQ(Camera::main(), camera);

    win.gameObject().SetActive(true);
    Seconds(1);  // half of the default 2 s; ease-in-out is half-way at half time
    EXPECT_EQ(brain->ActiveVirtualCamera(), &win);
    EXPECT_NEAR(X(), 5, 0.05f);
    EXPECT_NEAR(camera->fieldOfView(), 50, 0.1f);
    Seconds(1.1f);
    EXPECT_FLOAT_EQ(X(), 10);
    EXPECT_FALSE(brain->IsBlending());

    win.gameObject().SetActive(false);
    Seconds(2.1f);
    EXPECT_EQ(brain->ActiveVirtualCamera(), &start);
    EXPECT_FLOAT_EQ(X(), 0);

    // Equal priorities: the one enabled last wins.
    VirtualCamera& tie = Virtual("Tie", 10, {-4, 0, 0});
    Seconds(2.1f);
    EXPECT_EQ(brain->ActiveVirtualCamera(), &tie);

    // No virtual camera at all: the camera stays where it was put.
    tie.setEnabled(false);
    start.gameObject().SetActive(false);
    camera->transform().setPosition({3, 3, 3});
    Seconds(0.5f);
    EXPECT_EQ(brain->ActiveVirtualCamera(), nullptr);
    EXPECT_EQ(camera->transform().position(), (Vector3{3, 3, 3}));
}

TEST_F(CamerasTest, FreeLookWithoutAxisNamesIgnoresInputButTakesSetValues)
{
    GameObject& snake = GameObject::Create("Snake");
    FreeLookCamera& look = Virtual<FreeLookCamera>("FreeLook", 10, {});
    look.follow = &snake.transform();
    look.lookAt = &snake.transform();
    engine.input().FeedAxis("Mouse X", 1);
    Seconds(0.5f);
    EXPECT_NEAR(look.xAxis.value, 150, 0.01f);  // 300 degrees per second at full input, named "Mouse X"

    look.xAxis.inputAxisName = "";
    look.yAxis.inputAxisName = "";
    look.xAxis.value = 200;   // past the half turn: wraps
    look.yAxis.value = 1.5f;  // above the top ring: clamps
    Seconds(0.5f);
    EXPECT_NEAR(look.xAxis.value, -160, 1e-3f);
    EXPECT_FLOAT_EQ(look.yAxis.value, 1);
    // On the top ring (4.5 up, 1.75 out), at heading -160, looking at the snake.
    const Vector3 expected = Quaternion::Euler(0, -160, 0) * Vector3{0, 4.5f, -1.75f};
    EXPECT_NEAR(Vector3::Distance(camera->transform().position(), expected), 0, 1e-3f);
    EXPECT_NEAR(Vector3::Angle(camera->transform().forward(), -expected), 0, 0.05f);
}

TEST_F(CamerasTest, FreeLookAimsAboveItsTargetByTheLookAtOffset)
{
    GameObject& snake = GameObject::Create("Snake");
    FreeLookCamera& look = Virtual<FreeLookCamera>("FreeLook", 10, {});
    look.follow = &snake.transform();
    look.xAxis.inputAxisName = "";
    look.yAxis.inputAxisName = "";
    look.yAxis.value = 0.5f;  // the middle ring: 2.5 up, 3 behind
    look.lookAtOffset = {0, 2.5f, 0};
    Seconds(0.1f);
    // Aimed at a point as high as the camera: level, looking along +z.
    EXPECT_NEAR(Vector3::Distance(camera->transform().position(), Vector3{0, 2.5f, -3}), 0, 1e-3f);
    EXPECT_NEAR(Vector3::Angle(camera->transform().forward(), Vector3{0, 0, 1}), 0, 0.05f);
}

TEST_F(CamerasTest, BlendListPlaysItsChildrenWithTheTargetsItHandsThem)
{
    GameObject& snake = GameObject::Create("Snake");
    snake.transform().setPosition({100, 0, 0});
    BlendListCamera& list = Virtual<BlendListCamera>("List", 9, {});
    VirtualCamera& close = Virtual("Close", 10, {}, &list.transform());
    VirtualCamera& wide = Virtual("Wide", 10, {}, &list.transform());
    close.followOffset = {0, 0, -2};
    wide.followOffset = {0, 0, -12};
    CameraInstruction first{&close, 1, {BlendStyle::Cut, 0}};
    CameraInstruction second{&wide, 5, {BlendStyle::Linear, 1}};
    list.instructions = {first, second};
    Virtual("Start", 10, {0, 50, 0});
    Seconds(0.5f);
    EXPECT_NEAR(camera->transform().position().y, 50, 1e-4f);  // the list's children never compete

    list.follow = &snake.transform();  // handed to both children
    list.priority = 11;
    brain->defaultBlend.style = BlendStyle::Cut;
    Seconds(0.5f);
    EXPECT_EQ(list.liveChild(), &close);
    EXPECT_NEAR(Vector3::Distance(camera->transform().position(), {100, 0, -2}), 0, 1e-3f);
    Seconds(1);  // 1.5 s into the list: half-way through the linear blend to the wide view
    EXPECT_EQ(list.liveChild(), &wide);
    EXPECT_NEAR(camera->transform().position().z, -7, 0.1f);
    Seconds(1);
    EXPECT_NEAR(camera->transform().position().z, -12, 1e-3f);
}

TEST_F(CamerasTest, BlendListChildSwitchedOffMidListKeepsTheTimeline)
{
    GameObject& snake = GameObject::Create("Snake");
    BlendListCamera& list = Virtual<BlendListCamera>("List", 11, {});
    list.follow = &snake.transform();
    VirtualCamera& a = Virtual("A", 10, {}, &list.transform());
    VirtualCamera& b = Virtual("B", 10, {}, &list.transform());
    VirtualCamera& c = Virtual("C", 10, {}, &list.transform());
    a.followOffset = {0, 0, 1};
    b.followOffset = {0, 0, 2};
    c.followOffset = {0, 0, 3};
    list.instructions = {{&a, 2, {BlendStyle::Cut, 0}}, {&b, 2, {BlendStyle::Cut, 0}},
                         {&c, 2, {BlendStyle::Linear, 1}}};
    brain->defaultBlend.style = BlendStyle::Cut;
    Seconds(2.5f);
    ASSERT_EQ(list.liveChild(), &b);
    a.gameObject().SetActive(false);  // the first step's camera goes while the second shows
    Seconds(0.25f);
    EXPECT_EQ(list.liveChild(), &b);
    EXPECT_NEAR(camera->transform().position().z, 2, 1e-4f);
    Seconds(1.75f);  // 4.5 s: half-way through the blend from B into C, on time
    EXPECT_EQ(list.liveChild(), &c);
    EXPECT_NEAR(camera->transform().position().z, 2.5f, 0.05f);
    c.gameObject().SetActive(false);  // the showing one goes: the view holds the live one before
    Seconds(0.25f);
    EXPECT_EQ(list.liveChild(), &b);
    EXPECT_NEAR(camera->transform().position().z, 2, 1e-4f);
}

// The same hand movement turns a mouse-driven free-look as far at every frame rate.
TEST(MouseLook, TurnDoesNotDependOnTheFrameRate)
{
    for (int fps : {30, 60, 120}) {
        Engine engine;
        AxisState heading = AxisState::Heading("Mouse X");
        const float dt = 1.0f / static_cast<float>(fps);
        for (int i = 0; i < fps; ++i) {  // 120 pixels of travel over one second
            engine.input().FeedMouseDelta({120.0f / static_cast<float>(fps), 0});
            engine.Frame(dt);
            heading.Update(dt);
        }
        // 120 pixels read as 12 axis units; 300 degrees per 60 units: 60 degrees.
        EXPECT_NEAR(heading.value, 60, 1e-2f) << fps << " frames per second";
    }
}

TEST_F(CamerasTest, FieldOfViewStaysInItsRange)
{
    for (auto [in, out] : {std::pair{75.0f, 75.0f}, {0.0f, 1.0f}, {500.0f, 179.0f}, {NAN, 60.0f}}) {
        camera->setFieldOfView(in);
        EXPECT_FLOAT_EQ(camera->fieldOfView(), out) << in;
    }
}

}  // namespace
}  // namespace sq
