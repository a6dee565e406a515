/*
 * Builds UI controls on the fixture's canvas, works them through fed mouse input, their setters
 * and EventSystem's static calls, and checks the resulting state and what the listeners heard. An
 * element placed at {0, 0} lies under the pointer at (640, 360), which is why that point recurs.
 * Input is fed first and a Frame follows before the result is checked. Listeners write into locals
 * of the test, so a silent assignment can be told from a reported change.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/core/Debug.h"
#include "platform/core/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace sq {
namespace {

// What ButtonRunsItsListenersOnlyWhenThePlayerCouldPressIt puts in the button's way.
// UnderLowerCanvas still lets the click through: the second canvas overlaps the button but sorts
// below it.
enum class Obstacle {
    None,
    InactivePanel,
    NotInteractable,
    CoveredBySibling,
    CoveredByHigherCanvas,
    UnderLowerCanvas,
    CanvasDisabled
};

struct ClickCase {
    // Becomes the last part of the test's name, so it must be unique in the suite and hold only
    // characters GoogleTest accepts there.
    const char* name;
    Obstacle obstacle;
    bool clicks;
};

class ClickTest : public UiTest, public ::testing::WithParamInterface<ClickCase> {};

// The same click, through the console's entry point and through the mouse:
// only a reachable, interactable button under active parents runs its listeners.
TEST_P(ClickTest, ButtonRunsItsListenersOnlyWhenThePlayerCouldPressIt)
{
    const ClickCase& c = GetParam();
    GameObject& panel = GameObject::Create("Panel", &canvas->transform());
    Button& button = Element<Button>("Play", panel.transform(), {0, 0});
    // Created without a parent, so the path "/Probe" in the persistent call below leads to it.
    UiProbe& probe = GameObject::Create("Probe").AddComponent<UiProbe>();
    button.onClick.persistentCalls.push_back({"/Probe", "UiProbe.Hit", ""});
    int codeClicks = 0;
    button.onClick.AddListener([&] { ++codeClicks; });

    switch (c.obstacle) {
        case Obstacle::None:
            break;
        case Obstacle::InactivePanel:
            panel.SetActive(false);
            break;
        case Obstacle::NotInteractable:
            button.setInteractable(false);
            break;
        case Obstacle::CoveredBySibling:
            // The cover spans x 590 to 790 and the button 540 to 740. A strip of the button stays
            // free on the left, but its centre at 640 is covered, and both clicks must fail.
            Element("Cover", panel.transform(), {50, 0});
            break;
        case Obstacle::CoveredByHigherCanvas:
        case Obstacle::UnderLowerCanvas: {
            // Later in the hierarchy either way: the sort order decides.
            Canvas& popup = GameObject::Create("Popup").AddComponent<Canvas>();
            // 5 and -5 put the popup above or below the main canvas, whose order the test leaves
            // alone. The blocker is larger than the button, so only the order can make the two
            // cases differ.
            popup.sortingOrder = c.obstacle == Obstacle::CoveredByHigherCanvas ? 5 : -5;
            Element("Blocker", popup.transform(), {0, 0}, {400, 400});
            break;
        }
        case Obstacle::CanvasDisabled:
            canvas->setEnabled(false);
            break;
    }
    Frame();

    std::string why;
    EXPECT_EQ(EventSystem::Click(button.gameObject(), &why), c.clicks) << why;
    MouseClick({640, 360});

    // One click came from EventSystem::Click and one from the mouse, so each kind of listener has
    // run twice, or not at all when the button is out of reach.
    const int expected = c.clicks ? 2 : 0;
    EXPECT_EQ(codeClicks, expected);
    EXPECT_EQ(probe.calls.size(), static_cast<size_t>(expected));
}

INSTANTIATE_TEST_SUITE_P(Obstacles, ClickTest,
                         ::testing::Values(ClickCase{"Reachable", Obstacle::None, true},
                                           ClickCase{"UnderInactivePanel", Obstacle::InactivePanel, false},
                                           ClickCase{"NotInteractable", Obstacle::NotInteractable, false},
                                           ClickCase{"CoveredBySibling", Obstacle::CoveredBySibling, false},
                                           ClickCase{"CoveredByHigherCanvas", Obstacle::CoveredByHigherCanvas,
                                                     false},
                                           ClickCase{"OverLowerCanvas", Obstacle::UnderLowerCanvas, true},
                                           ClickCase{"CanvasDisabled", Obstacle::CanvasDisabled, false}),
                         [](const auto& info) { return info.param.name; });

TEST_F(UiTest, ReleaseAwayFromThePressedButtonIsNoClick)
{
    Button& button = Element<Button>("Play", canvas->transform(), {0, 0});
    int clicks = 0;
    button.onClick.AddListener([&] { ++clicks; });
    // The press lands inside the button and the release at (100, 100), well outside its 540 to 740
    // by 320 to 400 pixels. The press alone is enough to leave the button selected.
    engine.input().FeedMousePosition({640, 360});
    engine.input().FeedMouseButton(0, true);
    Frame();
    engine.input().FeedMousePosition({100, 100});
    engine.input().FeedMouseButton(0, false);
    Frame();
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(button.currentSelectionState(), SelectionState::Selected);
}

TEST_F(UiTest, ToggleRunsItsHandlerOnlyOnARealChange)
{
    Toggle& toggle = Element<Toggle>("Music", canvas->transform(), {0, 0});
    // Starts the toggle switched on, so that setting true below is no change.
    toggle.SetIsOnWithoutNotify(true);
    std::vector<bool> seen;
    toggle.onValueChanged.AddListener([&](bool on) { seen.push_back(on); });
    Frame();

    toggle.setIsOn(true);  // the value it already shows
    // The result is true although nothing changes, so it can't be used to learn whether the
    // handlers ran.
    EXPECT_TRUE(EventSystem::SetToggle(toggle.gameObject(), true));
    EXPECT_TRUE(seen.empty());

    EXPECT_TRUE(EventSystem::SetToggle(toggle.gameObject(), false));
    MouseClick({640, 360});  // the player flips it back on
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
    EXPECT_TRUE(toggle.isOn());
}

struct SliderCase {
    float min, max;
    bool whole;
    float set, expected;
};

class SliderClampTest : public UiTest, public ::testing::WithParamInterface<SliderCase> {};

TEST_P(SliderClampTest, ValueStaysInRange)
{
    const SliderCase& c = GetParam();
    Slider& slider = Element<Slider>("Sensitivity", canvas->transform(), {0, 0});
    // The range and rounding are in place before the value, so setValue is tested against the
    // final limits.
    slider.setMinValue(c.min);
    slider.setMaxValue(c.max);
    slider.setWholeNumbers(c.whole);
    slider.setValue(c.set);
    EXPECT_FLOAT_EQ(slider.value(), c.expected);
}

// With whole numbers, 4.6 in 2 to 10 rounds to 5, while 40 is cut to 10. NAN must end up as the
// minimum, 0; EXPECT_FLOAT_EQ never holds for a NaN, so one that got through would fail the test.
INSTANTIATE_TEST_SUITE_P(Values, SliderClampTest,
                         ::testing::Values(SliderCase{0, 1, false, 1.5f, 1}, SliderCase{0, 1, false, -2, 0},
                                           SliderCase{0, 1, false, 0.25f, 0.25f},
                                           SliderCase{2, 10, true, 4.6f, 5}, SliderCase{2, 10, true, 40, 10},
                                           SliderCase{0, 1, false, NAN, 0}));

TEST_F(UiTest, SliderFollowsThePointerAndReportsOnlyChanges)
{
    Slider& slider = Element<Slider>("Volume", canvas->transform(), {0, 0}, {400, 40});
    std::vector<float> seen;
    slider.onValueChanged.AddListener([&](float v) { seen.push_back(v); });
    Frame();
    MouseClick({640 + 100, 360});  // three quarters along a track from 440 to 840
    EXPECT_FLOAT_EQ(slider.value(), 0.75f);
    // Repeats the value the click has just set and must stay silent. The 3 that follows is
    // accepted but cut to 1, and the listener hears the cut value, so two reports remain.
    slider.setValue(0.75f);
    EXPECT_TRUE(EventSystem::SetSlider(slider.gameObject(), 3));
    EXPECT_EQ(seen, (std::vector<float>{0.75f, 1.0f}));
}

TEST_F(UiTest, DropdownShowsItsChoiceAndOpensAListToPickFrom)
{
    Dropdown& dropdown = Element<Dropdown>("Quality", canvas->transform(), {0, 0});
    Text& caption = Element<Text>("Label", dropdown.transform(), {0, 0});
    dropdown.captionText = &caption;
    // The list template: an inactive child below the control with one item.
    RectTransform& list = Element<RectTransform>("Template", dropdown.transform(), {0, -100}, {200, 120});
    Toggle& item = Element<Toggle>("Item", list.transform(), {0, 40}, {200, 40});
    Element<Text>("Item Label", item.transform(), {0, 0});
    list.gameObject().SetActive(false);
    dropdown.listTemplate = &list;
    dropdown.AddOptions({"Low", "Medium", "High"});
    std::vector<int> seen;
    dropdown.onValueChanged.AddListener([&](int v) { seen.push_back(v); });
    Frame();
    EXPECT_EQ(caption.text, "Low");

    // Picking the current option succeeds without a report, while index 7 is refused because there
    // are only three options. That leaves the pick of "High" as the single entry in seen.
    EXPECT_TRUE(EventSystem::SetDropdown(dropdown.gameObject(), 0));  // no change
    EXPECT_FALSE(EventSystem::SetDropdown(dropdown.gameObject(), 7));
    MouseClick({640, 360});
    ASSERT_TRUE(dropdown.IsExpanded());
    // Rows stand 40 units apart from the item's place: "High" is the third, at y = 360 - 100 + 40 - 80.
    MouseClick({640, 220});
    EXPECT_FALSE(dropdown.IsExpanded());
    EXPECT_EQ(dropdown.value(), 2);
    EXPECT_EQ(caption.text, "High");
    EXPECT_EQ(seen, (std::vector<int>{2}));
}

TEST_F(UiTest, FillAmountIsClampedOnWrite)
{
    Image& bar = Element("Health", canvas->transform(), {0, 0});
    // The first pair spells out its type so that the braced pairs after it can take it. NAN has to
    // come out as 0 and INFINITY as 1, so the bar never holds a value outside 0 to 1.
    for (auto [in, out] :
         {std::pair{0.4f, 0.4f}, {1.7f, 1.0f}, {-0.2f, 0.0f}, {NAN, 0.0f}, {INFINITY, 1.0f}}) {
        bar.setFillAmount(in);
        EXPECT_FLOAT_EQ(bar.fillAmount(), out) << in;
    }
}

TEST_F(UiTest, ButtonTintFadesInRealTimeThroughItsStates)
{
    Button& button = Element<Button>("Play", canvas->transform(), {0, 0});
    // A copy: the edits reach the button only through setColors.
    ColorBlock colors = button.colors();
    colors.pressedColor = Color::red();
    colors.fadeDuration = 0.5f;
    button.setColors(colors);
    Time::timeScale = 0;  // paused: the fade still runs
    engine.input().FeedMousePosition({640, 360});
    engine.input().FeedMouseButton(0, true);
    Frame();
    // 30 frames of 1/60 s make up the 0.5 s fade, after the frame that took the press. The mouse
    // button is never released, so the state stays Pressed and the tint must have reached full
    // red.
    for (int i = 0; i < 30; ++i)
        Frame();
    EXPECT_EQ(button.currentSelectionState(), SelectionState::Pressed);
    EXPECT_EQ(button.targetGraphic->tint(), Color::red());
}

}  // namespace
}  // namespace sq
