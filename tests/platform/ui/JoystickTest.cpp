#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/ui/Joystick.h"

namespace sq {
namespace {

// A stick of 200x200 canvas units at the canvas centre, on a canvas that
// scales its 640x360 reference to the 1280x720 screen: a radius of 100 units
// is 200 pixels.
class JoystickTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        canvas->scaleMode = CanvasScaleMode::ScaleWithScreenSize;
        canvas->referenceResolution = {640, 360};
        stick = &Element<Joystick>("Joystick", canvas->transform(), {0, 0}, {200, 200});
        handle = &Element<RectTransform>("Handle", stick->transform(), {0, 0}, {60, 60});
        handle->GetComponent<Image>()->raycastTarget = false;
        stick->handle = handle;
        Frame();
    }

    void Touch(TouchPhase phase, Vector2 at)
    {
        engine.input().FeedTouch(0, phase, at);
        Frame();
    }

    Joystick* stick = nullptr;
    RectTransform* handle = nullptr;
};

TEST_F(JoystickTest, HalfDeflectionReadsAsHalf)
{
    Touch(TouchPhase::Began, {640, 360});
    EXPECT_EQ(stick->Direction(), Vector2{});
    Touch(TouchPhase::Moved, {640 + 100, 360});  // half of the 200-pixel radius, to the right
    EXPECT_FLOAT_EQ(stick->Horizontal(), 0.5f);
    EXPECT_FLOAT_EQ(stick->Vertical(), 0);
    EXPECT_FLOAT_EQ(handle->anchoredPosition.x, 50);  // half the radius in canvas units

    Touch(TouchPhase::Moved, {640, 360 - 1000});  // far past the rim, straight down
    EXPECT_FLOAT_EQ(stick->Horizontal(), 0);
    EXPECT_FLOAT_EQ(stick->Vertical(), -1);

    Touch(TouchPhase::Ended, {640, 360 - 1000});
    EXPECT_EQ(stick->Direction(), Vector2{});
    EXPECT_EQ(handle->anchoredPosition, Vector2{});
}

TEST_F(JoystickTest, DeadZoneAndAxisOptionsShapeTheInput)
{
    stick->SetDeadZone(0.3f);
    stick->axisOptions = AxisOptions::Horizontal;
    Touch(TouchPhase::Began, {640 + 40, 360 + 40});  // 0.2 on each axis; only x counts, inside the dead zone
    EXPECT_EQ(stick->Direction(), Vector2{});
    Touch(TouchPhase::Moved, {640 + 120, 360 + 150});
    EXPECT_FLOAT_EQ(stick->Horizontal(), 0.6f);
    EXPECT_FLOAT_EQ(stick->Vertical(), 0);
}

TEST_F(JoystickTest, DisabledStickTakesNoPointerAndCanBeZeroed)
{
    Touch(TouchPhase::Began, {640 + 100, 360});
    ASSERT_FLOAT_EQ(stick->Horizontal(), 0.5f);
    stick->setEnabled(false);
    stick->ResetInput();
    Touch(TouchPhase::Moved, {640 + 200, 360});
    EXPECT_EQ(stick->Direction(), Vector2{});
}

}  // namespace
}  // namespace sq
