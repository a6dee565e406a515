#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "platform/input/PointerSpace.h"
#include "platform/services/AdNetwork.h"
#include "platform/services/BannerView.h"
#include "platform/services/InterstitialAd.h"
#include "platform/services/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/Slider.h"

namespace sq {
namespace {

constexpr const char* kTestInterstitial = "ca-app-pub-3940256099942544/1033173712";

// A HUD as the level shows it, on the 1280x720 screen at scale 1: a stick
// of 200x200 pixels centred at (340, 260) and a button of 200x80 centred at
// (940, 460); the rest of the screen has no control.
class PointerRoutingTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        stick = &Element<Joystick>("Joystick", canvas->transform(), {-300, -100}, {200, 200});
        button = &Element<Button>("Attack", canvas->transform(), {300, 100});
        button->onClick.AddListener([this] { ++clicks; });
        Frame();
    }
    void Touch(int finger, TouchPhase phase, Vector2 at) { engine.input().FeedTouch(finger, phase, at); }

    // A full-screen ad over the HUD, as the ad controller shows one.
    void ShowAd()
    {
        ad = std::make_unique<InterstitialAd>(kTestInterstitial);
        ad->LoadAd({});
        for (int i = 0; i < 30; ++i)
            Frame();
        ASSERT_TRUE(ad->IsLoaded());
        ad->Show();
        Frame();
        ASSERT_TRUE(Screen::overlayShown());
    }
    void CloseAd()
    {
        ASSERT_TRUE(AdNetwork::CloseFullScreenAd());
        Frame();
        ASSERT_FALSE(Screen::overlayShown());
    }

    static constexpr Vector2 kStick{340, 260};
    static constexpr Vector2 kButton{940, 460};
    static constexpr Vector2 kEmpty{640, 650};
    Joystick* stick = nullptr;
    Button* button = nullptr;
    std::unique_ptr<InterstitialAd> ad;
    int clicks = 0;
};

TEST_F(PointerRoutingTest, FingerLiftedAndPutDownInOneFrameIsTwoPressesAndReleasesTheStick)
{
    Touch(0, TouchPhase::Began, kStick);
    Frame();
    Touch(0, TouchPhase::Moved, kStick + Vector2{50, 0});
    Frame();
    ASSERT_FLOAT_EQ(stick->Horizontal(), 0.5f);
    // Between two frames the finger leaves the stick and lands elsewhere under the same id.
    Touch(0, TouchPhase::Ended, kStick + Vector2{50, 0});
    Touch(0, TouchPhase::Began, kEmpty);
    Frame();
    EXPECT_EQ(stick->Direction(), Vector2{});
    Touch(0, TouchPhase::Moved, kEmpty + Vector2{30, 0});
    Frame();
    Touch(0, TouchPhase::Ended, kEmpty + Vector2{30, 0});
    Frame();
    EXPECT_EQ(stick->Direction(), Vector2{});

    // Lifted from empty space and put down on the button in one frame: the
    // new press is the button's, and its lift clicks.
    Touch(1, TouchPhase::Began, kEmpty);
    Frame();
    Touch(1, TouchPhase::Ended, kEmpty);
    Touch(1, TouchPhase::Began, kButton);
    Frame();
    Touch(1, TouchPhase::Ended, kButton);
    Frame();
    EXPECT_EQ(clicks, 1);
}

TEST_F(PointerRoutingTest, ALiftIsATapOnlyForAPointerPressedOnThatControl)
{
    struct Case {
        const char* what;
        std::function<void()> feed;
        int clicks;
    };
    const std::vector<Case> cases = {
        {"a tap between two frames", [this] {
             Touch(2, TouchPhase::Began, kButton);
             Touch(2, TouchPhase::Ended, kButton);
             Frame();
         }, 1},
        {"a lift with no press seen", [this] {
             // The engine never heard of this finger's press (held across a load).
             engine.SubsystemOf<EventSystem>(SubsystemSlot::UserInterface).SceneUnloaded();
             Touch(3, TouchPhase::Moved, kButton);
             Frame();
             Touch(3, TouchPhase::Ended, kButton);
             Frame();
         }, 0},
        {"a mouse lift with no press seen", [this] {
             engine.input().FeedMousePosition(kButton);
             engine.input().FeedMouseButton(0, true);
             Frame();
             engine.SubsystemOf<EventSystem>(SubsystemSlot::UserInterface).SceneUnloaded();
             engine.input().FeedMouseButton(0, false);
             Frame();
         }, 0},
    };
    for (const Case& c : cases) {
        clicks = 0;
        c.feed();
        Frame();
        EXPECT_EQ(clicks, c.clicks) << c.what;
    }
}

TEST_F(PointerRoutingTest, TheTapThatClosesAFullScreenAdClicksNothingUnderIt)
{
    ShowAd();
    Touch(0, TouchPhase::Began, kButton);  // on the ad's close button, over the game's button
    Frame();
    CloseAd();
    Touch(0, TouchPhase::Ended, kButton);
    Frame();
    EXPECT_EQ(clicks, 0);
}

TEST_F(PointerRoutingTest, APressOnTheAdsCloseButtonClosesItOnceItMayClose)
{
    ShowAd();
    // The close button: 64 pixels, 16 from the top right corner, centred at (1280 - 48, 720 - 48).
    const Vector2 close{1232, 672};
    MouseClick(close);  // before the five seconds an interstitial holds the player
    EXPECT_TRUE(Screen::overlayShown());
    for (int i = 0; i < 5 * 60; ++i)
        Frame();
    MouseClick(kButton);  // anywhere else: the ad stays and nothing under it hears
    EXPECT_TRUE(Screen::overlayShown());
    Touch(0, TouchPhase::Began, close);
    Frame();
    Frame();
    EXPECT_FALSE(Screen::overlayShown());
    EXPECT_FALSE(AdNetwork::overlay());
    Touch(0, TouchPhase::Ended, close);
    Frame();
    EXPECT_EQ(clicks, 0);
}

TEST_F(PointerRoutingTest, APressOnABannerOpensItsPageAndNotTheControlUnderIt)
{
    // A button at the bottom centre, (640, 50), under a 320 x 50 banner: 640 x 100 pixels from x 320.
    Button& under = Element<Button>("Under", canvas->transform(), {0, -310});
    int underClicks = 0;
    under.onClick.AddListener([&] { ++underClicks; });
    BannerView banner("ca-app-pub-3940256099942544/6300978111", AdSize::Banner(), AdPosition::Bottom);
    bool loaded = false;
    banner.OnAdLoaded += [&] { loaded = true; };
    banner.LoadAd({});
    for (int i = 0; i < 120 && !loaded; ++i)
        Frame();
    ASSERT_TRUE(loaded);

    MouseClick({640, 50});
    EXPECT_EQ(underClicks, 0);
    ASSERT_TRUE(AdNetwork::overlay());
    EXPECT_EQ(AdNetwork::overlay()->kind, AdKind::Banner);
    CloseAd();
    Touch(0, TouchPhase::Began, {330, 95});  // a finger near the banner's corner
    Frame();
    EXPECT_TRUE(Screen::overlayShown());
    CloseAd();
    Touch(0, TouchPhase::Ended, {330, 95});
    Frame();
    EXPECT_EQ(underClicks, 0);

    // Hidden, it takes nothing: the press is the button's.
    banner.Hide();
    MouseClick({640, 50});
    EXPECT_EQ(underClicks, 1);
    EXPECT_FALSE(Screen::overlayShown());
}

TEST_F(PointerRoutingTest, AnOverlayReleasesEveryPressWithoutAClick)
{
    std::vector<std::string> log;
    struct Watch : Component, IPointerUpHandler, IEndDragHandler, IBeginDragHandler, IDragHandler {
        std::vector<std::string>* log = nullptr;
        void OnPointerUp(PointerEventData&) override { log->push_back("up"); }
        void OnBeginDrag(PointerEventData&) override { log->push_back("begin-drag"); }
        void OnDrag(PointerEventData&) override {}
        void OnEndDrag(PointerEventData&) override { log->push_back("end-drag"); }
    };
    stick->gameObject().AddComponent<Watch>().log = &log;
    Touch(0, TouchPhase::Began, kStick);
    engine.input().FeedMousePosition(kButton);
    engine.input().FeedMouseButton(0, true);
    Frame();
    Touch(0, TouchPhase::Moved, kStick + Vector2{0, 60});
    Frame();
    ASSERT_FLOAT_EQ(stick->Vertical(), 0.6f);

    ShowAd();
    EXPECT_EQ(stick->Direction(), Vector2{});
    Touch(0, TouchPhase::Moved, kStick + Vector2{-80, 0});  // the finger goes on moving over the ad
    Frame();
    EXPECT_EQ(stick->Direction(), Vector2{});
    CloseAd();
    Touch(0, TouchPhase::Moved, kStick + Vector2{80, 0});
    Frame();
    EXPECT_EQ(stick->Direction(), Vector2{});
    Touch(0, TouchPhase::Ended, kStick);
    engine.input().FeedMouseButton(0, false);
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"begin-drag", "up", "end-drag"}));
    EXPECT_EQ(clicks, 0);
}

TEST_F(PointerRoutingTest, AStickHiddenOrDisabledMidDragLetsGo)
{
    for (bool deactivate : {true, false}) {
        Touch(0, TouchPhase::Began, kStick + Vector2{50, 0});
        Frame();
        ASSERT_FLOAT_EQ(stick->Horizontal(), 0.5f);
        if (deactivate)
            stick->gameObject().SetActive(false);  // a pause panel over the HUD
        else
            stick->setEnabled(false);
        EXPECT_EQ(stick->Direction(), Vector2{}) << deactivate;
        Touch(0, TouchPhase::Moved, kStick + Vector2{80, 0});
        Frame();
        // Back after the resume, the finger still down: the old press drives nothing.
        stick->gameObject().SetActive(true);
        stick->setEnabled(true);
        Touch(0, TouchPhase::Moved, kStick + Vector2{-80, 0});
        Frame();
        EXPECT_EQ(stick->Direction(), Vector2{}) << deactivate;
        Touch(0, TouchPhase::Ended, kStick);
        Frame();
    }
}

TEST_F(UiTest, SliderKeepsWhereItsHandleWasGripped)
{
    // A 400-pixel track from x 440 to 840 at value 0.5, its handle 40 wide at x 640.
    Slider& slider = Element<Slider>("Volume", canvas->transform(), {0, 0}, {400, 40});
    RectTransform& handle = Element<RectTransform>("Handle", slider.transform(), {0, 0}, {40, 40});
    handle.anchorMin = {0.5f, 0};
    handle.anchorMax = {0.5f, 1};
    handle.sizeDelta = {40, 0};
    slider.handleRect = &handle;
    slider.SetValueWithoutNotify(0.5f);
    std::vector<float> seen;
    slider.onValueChanged.AddListener([&](float v) { seen.push_back(v); });
    Frame();

    engine.input().FeedMousePosition({650, 360});  // 10 pixels right of the handle's centre
    engine.input().FeedMouseButton(0, true);
    Frame();
    EXPECT_FLOAT_EQ(slider.value(), 0.5f);
    EXPECT_TRUE(seen.empty());
    engine.input().FeedMousePosition({750, 360});  // 100 pixels on: a quarter of the track
    Frame();
    EXPECT_FLOAT_EQ(slider.value(), 0.75f);
    engine.input().FeedMouseButton(0, false);
    Frame();
    MouseClick({540, 360});  // off the handle the value jumps to the pointer
    EXPECT_FLOAT_EQ(slider.value(), 0.25f);
    EXPECT_EQ(seen, (std::vector<float>{0.75f, 0.25f}));
}

// The window stays 1280x720 while the game renders at full or half
// resolution; the canvas scales its 1280x720 reference to the render size.
// A click on the button where the window shows it lands at both.
class PointerSpaceTest : public UiTest, public ::testing::WithParamInterface<Vector2Int> {};

TEST_P(PointerSpaceTest, AWindowClickLandsOnWhatTheWindowShowsThere)
{
    canvas->scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    canvas->referenceResolution = {1280, 720};
    Button& button = Element<Button>("Play", canvas->transform(), {300, 100});
    int clicks = 0;
    button.onClick.AddListener([&] { ++clicks; });
    Screen::SetResolution(GetParam().x, GetParam().y, true);
    Frame();
    const Vector2Int window{1280, 720};
    // The button's centre in the window, origin top left: (640 + 300, 360 - 100).
    const Vector2 at = PointerSpace::FromWindow({940, 260}, window, {Screen::width(), Screen::height()});
    MouseClick(at);
    EXPECT_EQ(clicks, 1);
    const Vector2 miss = PointerSpace::FromWindow({940 + 110, 260}, window, {Screen::width(), Screen::height()});
    MouseClick(miss);
    EXPECT_EQ(clicks, 1);
}

INSTANTIATE_TEST_SUITE_P(Resolutions, PointerSpaceTest, ::testing::Values(Vector2Int{1280, 720}, Vector2Int{640, 360}),
                         [](const auto& info) { return std::to_string(info.param.x) + "x" + std::to_string(info.param.y); });

}  // namespace
}  // namespace sq
