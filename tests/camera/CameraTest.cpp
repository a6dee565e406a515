#include <gtest/gtest.h>

#include "../snake/SnakeFixture.h"
#include "camera/FixedTouchField.h"
#include "camera/TouchTranslator.h"
#include "camera/cameraControl.h"
#include "camera/cameraFollow.h"
#include "camera/cameraTrigger.h"
#include "platform/cameras/FreeLookCamera.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/ui/PointerEventData.h"

namespace sq {
namespace {

class CameraTest : public SnakeTest {};

// Per frame the heading moves by drag x * dt * 1.5 * sensitivity and the
// height by a tenth of that for drag y; nothing with mouse and keyboard.
TEST_F(CameraTest, TranslatorFactors)
{
    Activate();
    auto& cam = GameObject::Create("FreeLook").AddComponent<FreeLookCamera>();
    cam.xAxis.inputAxisName.clear();
    cam.yAxis.inputAxisName.clear();
    cam.yAxis.value = 0;
    auto& field = GameObject::Create("Field").AddComponent<FixedTouchField>();
    auto& translator = GameObject::Create("Translator").AddComponent<TouchTranslator>();
    translator.snakeController = snake;
    translator.freeLookCam = &cam;
    translator.touchField = &field;
    engine.Frame(kStep);  // Start sets the sensitivity to 1
    translator.SetSensitivty(2);
    EXPECT_FLOAT_EQ(translator.sensitivity, 3);

    field.Pressed = true;
    engine.input().SetDeviceType(DeviceType::Handheld);
    engine.input().FeedTouch(0, TouchPhase::Began, {100, 100});
    engine.Frame(kStep);
    const float x0 = cam.xAxis.value, y0 = cam.yAxis.value;
    engine.input().FeedTouch(0, TouchPhase::Moved, {130, 110});  // drag (30, 10)
    engine.Frame(kStep);
    EXPECT_FLOAT_EQ(field.TouchDist.x, 30);
    EXPECT_NEAR(cam.xAxis.value - x0, 30 * kStep * 3, 1e-3f);
    EXPECT_NEAR(cam.yAxis.value - y0, 1 * kStep * 3, 1e-3f);

    snake->inputBy = SnakeController::InputDevice::MouseKeyboard;
    const float x1 = cam.xAxis.value;
    engine.input().FeedTouch(0, TouchPhase::Moved, {170, 110});
    engine.Frame(kStep);
    EXPECT_FLOAT_EQ(cam.xAxis.value, x1);
}

// With the mouse the drag is the offset from a reference that resets when
// the horizontal drag turns; held still after a drag it keeps the offset.
TEST_F(CameraTest, MouseReferenceResetsWhenTheDragTurns)
{
    auto& field = GameObject::Create("Field").AddComponent<FixedTouchField>();
    PointerEventData down;
    down.position = {100, 100};
    field.OnPointerDown(down);
    const struct {
        Vector2 mouse, dist, old;
    } steps[] = {
        {{110, 100}, {10, 0}, {110, 100}},  // first move right: the reference jumps here
        {{130, 100}, {20, 0}, {110, 100}},  // still right: the offset grows
        {{130, 100}, {20, 0}, {110, 100}},  // held still: kept
        {{120, 105}, {10, 5}, {110, 100}},  // left of the last point, right of the reference
        {{100, 105}, {-10, 5}, {100, 105}},  // now left of it: reset
    };
    for (const auto& s : steps) {
        engine.input().FeedMousePosition(s.mouse);
        engine.Frame(kStep);
        EXPECT_EQ(field.TouchDist, s.dist) << s.mouse.x;
        EXPECT_EQ(field.PointerOld, s.old) << s.mouse.x;
    }
    field.OnApplicationFocus(false);
    engine.Frame(kStep);
    EXPECT_FALSE(field.Pressed);
    EXPECT_EQ(field.TouchDist, Vector2(0, 0));
}

// The offset limits by contact flags, and the tags the volumes never count.
TEST_F(CameraTest, RigOffsetTableAndTagFilter)
{
    GameObject& camObj = GameObject::Create("Chase");
    auto& follow = camObj.AddComponent<cameraFollow>();
    auto& control = camObj.AddComponent<cameraControl>();
    control.offsetMaxZ = -6, control.offsetMinZ = -2, control.offsetMaxZ1 = -3, control.offsetMinZ1 = -4;
    engine.Frame(kStep);
    const struct {
        bool c1, c2;
        float z, x, zAfter, xAfter;
    } cases[] = {
        {false, false, -5, 1, -6, 1}, {false, false, -7, 1, -7, 1}, {true, false, -1, 1, -1, 1},
        {true, false, -5, 1, -2, 1},  {true, true, -5, 1, -2, 0},   {false, true, -5, 1, -4, 0},
        {false, true, -2.5f, 1, -3, 0},
    };
    for (const auto& c : cases) {
        control.collided1 = c.c1, control.collided2 = c.c2;
        follow.positionOffsetZ = c.z, follow.positionOffsetX = c.x;
        control.LimitOffsets();
        EXPECT_FLOAT_EQ(follow.positionOffsetZ, c.zAfter) << c.c1 << c.c2 << c.z;
        EXPECT_FLOAT_EQ(follow.positionOffsetX, c.xAfter) << c.c1 << c.c2 << c.z;
    }
    control.followingBall = true;
    follow.positionOffsetZ = -9;
    control.collided1 = control.collided2 = false;
    control.LimitOffsets();
    EXPECT_FLOAT_EQ(follow.positionOffsetZ, -9);

    auto& trigger = GameObject::Create("Volume").AddComponent<cameraTrigger>();
    trigger.control = &control;
    trigger.index = 2;
    for (const char* tag : {"Player", "interactable", "runTrigger", "triggers", "Untagged"}) {
        GameObject& other = GameObject::Create(tag);
        other.tag = tag;
        auto& box = other.AddComponent<BoxCollider>();
        control.collided2 = false;
        trigger.OnTriggerEnter(box);
        EXPECT_EQ(control.collided2, std::string(tag) == "Untagged") << tag;
        control.collided2 = true;
        trigger.OnTriggerExit(box);
        EXPECT_EQ(control.collided2, std::string(tag) != "Untagged") << tag;
    }
}

}  // namespace
}  // namespace sq
