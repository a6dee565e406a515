/*
 * Runs the settings screen inside the loaded menu scene and checks where each value ends up: in
 * the screen's own fields and labels, the settings file, the preferences, the display and the
 * carrier. Display properties and files are prepared before LoadMenu, because loading is when the
 * screen takes them in. Later tests change values through the same methods the controls use, and
 * some load the scene a second time to see what was kept.
 */
#include "settings/Settings.h"

#include <gtest/gtest.h>

#include "menu/MenuFixture.h"
#include "platform/services/QualitySettings.h"

namespace sq {
namespace {

// A display size and the halved size expected from it.
struct FirstStart {
    int width, height;
    int halfWidth, halfHeight;
};
class SettingsFirstStart : public MenuTest, public ::testing::WithParamInterface<FirstStart> {};

TEST_P(SettingsFirstStart, StoresBothResolutionsAndStartsAtHalf)
{
    const FirstStart& p = GetParam();
    Screen::SetDisplay(p.width, p.height);
    LoadMenu();
    // Entry 0 of the stored list is the full display size and entry 1 the halved one.
    EXPECT_EQ(PlayerPrefs::GetInt("Res0x"), p.width);
    EXPECT_EQ(PlayerPrefs::GetInt("Res0y"), p.height);
    EXPECT_EQ(PlayerPrefs::GetInt("Res1x"), p.halfWidth);
    EXPECT_EQ(PlayerPrefs::GetInt("Res1y"), p.halfHeight);
    PlayerGameSettings saved{};
    std::string text;
    ASSERT_TRUE(FileSystem::ReadAllText(Settings::FilePath(), text));
    ASSERT_TRUE(JsonUtility::FromJsonOverwrite(text, saved));
    EXPECT_EQ(saved.resolution, (Vector2Int{p.halfWidth, p.halfHeight}));
    EXPECT_EQ(Screen::width(), p.halfWidth);
    EXPECT_EQ(Screen::height(), p.halfHeight);
    EXPECT_EQ(TextAt("/Canvas/Settings/Card/Tabs/Display/CurrentRes"),
              "Current Resolution: " + std::to_string(p.halfWidth) + "x" + std::to_string(p.halfHeight));
    // The scene's other defaults reach the carrier; its resolution stays untouched.
    const PlayerGameSettings carried = CurrentPlayerData::instance->GetPlayerSettings();
    EXPECT_EQ(carried.frameRate, 60);
    EXPECT_TRUE(carried.musicToggle);
    EXPECT_EQ(carried.resolution, (Vector2Int{0, 0}));
    // Nothing has been changed by hand yet, so there is nothing to apply.
    EXPECT_FALSE(Options().settingsApplyBtn->interactable());
}

// The middle case has odd sides: 1081 / 2 and 2341 / 2 drop the remainder and give 540 and 1170,
// the same as for 1080x2340.
INSTANTIATE_TEST_SUITE_P(Screens, SettingsFirstStart,
                         ::testing::Values(FirstStart{1080, 2340, 540, 1170}, FirstStart{1081, 2341, 540, 1170},
                                           FirstStart{1920, 1080, 960, 540}));

TEST_F(MenuTest, EveryStartRewritesTheFileWithWhatItLoaded)
{
    LoadMenu();
    Options().SetFPS(true);
    Options().SetMusic(false);
    // A change enables the button and makes its text opaque. Applying disables it again and fades
    // the text to half.
    EXPECT_TRUE(Options().settingsApplyBtn->interactable());
    EXPECT_FLOAT_EQ(Options().settingsBtnText->color.a, 1.0f);
    Options().ApplySettings();
    EXPECT_FALSE(Options().settingsApplyBtn->interactable());
    EXPECT_FLOAT_EQ(Options().settingsBtnText->color.a, 0.5f);
    EXPECT_TRUE(ActiveSelf("/Canvas/Settings/Card/Saved"));
    EXPECT_TRUE(CurrentPlayerData::instance->GetPlayerSettings().fpsToggle);
    EXPECT_FALSE(Menu().bGMusic->enabled());

    // The second load has to bring the applied values back, not the scene's default of music on.
    SceneManager::LoadScene(0);
    Frame();
    // The toggles reached their fields through their change handlers.
    EXPECT_TRUE(Options().fpsToggle);
    EXPECT_FALSE(Options().musicToggle);
    EXPECT_FALSE(Menu().bGMusic->enabled());
    EXPECT_TRUE(Options().FPS->isOn());
    // Loading sets the toggles through the same handlers that enable the button on a change, yet
    // it must end up disabled, since the loaded values are already saved.
    EXPECT_FALSE(Options().settingsApplyBtn->interactable());
}

TEST_F(MenuTest, MissingMembersReadAsZeroAndLostKeysKeepTheSceneResolution)
{
    ASSERT_TRUE(FileSystem::WriteAllText(Settings::FilePath(),
                                         R"({"inputDevice": 1, "frameRate": 90, "resolution": {"x": 640, "y": 360}})"));
    LoadMenu();
    // Members missing from the file become false, even music, which is on by default at a first
    // start. The scene's defaults do not fill the gaps.
    EXPECT_FALSE(Options().fpsToggle);
    EXPECT_FALSE(Options().musicToggle);
    EXPECT_EQ(Options().selectedFrameRate, 90);
    EXPECT_EQ(Options().selectedInputDevice, SnakeController::InputDevice::MouseKeyboard);
    // No "Res" keys: neither entry of the list matches.
    EXPECT_TRUE(log.Contains("No Resolution found that match with current Screen resolution"));
    // The file's 640x360 is not taken over, because it matches no entry of the list.
    EXPECT_EQ(Options().selectedResolution, (Vector2Int{0, 0}));
}

TEST_F(MenuTest, DamagedSettingsFileIsKeptAsideAndTreatedAsMissing)
{
    const std::string damaged = "{\"inputDevice\": 0, \"touchSens";
    ASSERT_TRUE(FileSystem::WriteAllText(Settings::FilePath(), damaged));
    LoadMenu();
    std::string aside;
    ASSERT_TRUE(FileSystem::ReadAllText(Settings::FilePath() + ".damaged", aside));
    EXPECT_EQ(aside, damaged);
    EXPECT_TRUE(log.Contains("Settings file damaged"));
    // After the damaged file is set aside, the load goes on like a first start: the display's
    // width of 1280 is stored and the new file gets the half, 640.
    EXPECT_EQ(PlayerPrefs::GetInt("Res0x"), 1280);
    PlayerGameSettings saved{};
    std::string text;
    ASSERT_TRUE(FileSystem::ReadAllText(Settings::FilePath(), text));
    EXPECT_TRUE(JsonUtility::FromJsonOverwrite(text, saved));
    EXPECT_EQ(saved.resolution, (Vector2Int{640, 360}));
    // An empty file too.
    ASSERT_TRUE(FileSystem::WriteAllText(Settings::FilePath(), ""));
    SceneManager::LoadScene(0);
    Frame();
    // 60 is the scene's default frame rate, so the empty file did not turn it into zero.
    EXPECT_EQ(Options().selectedFrameRate, 60);
}

// The rate before the press, the button pressed, and the rate and message expected after it.
struct Step {
    int from;
    const char* button;
    int to;
    const char* message;
};
class FrameRateSteps : public MenuTest, public ::testing::WithParamInterface<Step> {};

// A display that reports only 60 Hz (the headless default).
TEST_P(FrameRateSteps, FallBackOneStepWhereTheDisplayCannot)
{
    LoadMenu();
    Settings& s = Options();
    s.availableRefreshRates = {60};
    // Filled beforehand so that the cases expecting an empty message prove the text is cleared,
    // not merely left untouched.
    s.rRText->text = "stale";
    s.selectedFrameRate = GetParam().from;
    s.UpdateFrameRateLRBtn(GetParam().button);
    EXPECT_EQ(s.selectedFrameRate, GetParam().to);
    EXPECT_EQ(s.frameRateText->text, std::to_string(GetParam().to));
    EXPECT_EQ(s.rRText->text, GetParam().message);
    // The button is enabled after each press, even where the rate ends where it began, as from 60
    // right back to 60.
    EXPECT_TRUE(s.settingsApplyBtn->interactable());
}

// Right from 60 tries 90, which the display lacks, and falls back to 60 with a message. Right from
// 120 stays at the top, finds 120 missing and drops one step to 90, although 90 is not in the list
// either. The steps down to 30 give no message, though 30 is not listed.
INSTANTIATE_TEST_SUITE_P(
    OnlySixty, FrameRateSteps,
    ::testing::Values(Step{60, "right", 60, "Your device do not Support 90 your are locked to 60"},
                      Step{30, "right", 60, ""}, Step{60, "left", 30, ""}, Step{30, "left", 30, ""},
                      Step{120, "right", 90, "Your device do not Support 120 your are locked to 90"}));

TEST_F(MenuTest, AtOneHundredTwentyOnADisplayThatHasItRightStays)
{
    // Set before the load, so the menu picks up the rates itself instead of having its list
    // replaced by the test.
    Screen::SetDisplayRefreshRates({60, 120});
    LoadMenu();
    Options().selectedFrameRate = 120;
    Options().UpdateFrameRateLRBtn("right");
    EXPECT_EQ(Options().selectedFrameRate, 120);
    EXPECT_EQ(Options().rRText->text, "");
    EXPECT_TRUE(Options().getRRAvailibility(120));
    // Only listed rates count: 90 lies between 60 and 120 but is not available.
    EXPECT_FALSE(Options().getRRAvailibility(90));
}

TEST_F(MenuTest, SensitivityKeepsTwoDecimalsWithHalvesToEven)
{
    LoadMenu();
    // Lowers the bottom of the range so that the smallest value, 0.015, is not clamped.
    Options().sensitivitySlider->setMinValue(0);
    struct Case {
        float slider;
        float sensitivity;
        const char* label;
    };
    // 0.125 is the telling case: 12.5 hundredths go to the even 12, where rounding halves up would
    // give 0.13. 0.015 goes from 1.5 to 2, and 1.234 is no half and simply becomes 1.23.
    for (const Case& c : {Case{0.125f, 0.12f, "0.12"}, Case{0.015f, 0.02f, "0.02"}, Case{1.234f, 1.23f, "1.23"}}) {
        // Set without notifying, so the update happens in the direct call that follows.
        Options().sensitivitySlider->SetValueWithoutNotify(c.slider);
        Options().UpdateSensitivity();
        EXPECT_FLOAT_EQ(Options().selectedTouchSensitivity, c.sensitivity) << c.slider;
        EXPECT_EQ(TextAt("/Canvas/Settings/Card/Tabs/Controls/SensitivitySlider/Value"), c.label);
    }
}

TEST_F(MenuTest, TabColoursMarkTheSelectedTabAndItReopensThere)
{
    LoadMenu();
    At("/Canvas/Settings")->SetActive(true);
    Options().UpdateButtonColor(2);
    EXPECT_EQ(Options().tabButtons[2]->colors().normalColor, Options().tabBtnSelectedColor);
    EXPECT_EQ(Options().tabButtons[0]->colors().normalColor, Color::white());
    At("/Canvas/Settings")->SetActive(false);
    // Wipes the tab's colours while the panel is hidden. Finding the selected colour again
    // afterwards shows that reopening repaints the tabs from a remembered selection.
    Options().tabButtons[2]->setColors({});
    At("/Canvas/Settings")->SetActive(true);
    EXPECT_EQ(Options().tabButtons[2]->colors().normalColor, Options().tabBtnSelectedColor);
}

}  // namespace
}  // namespace sq
