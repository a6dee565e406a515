/*
 * Runs whole levels through the real scene and checks what the player would see in them: panels,
 * texts, cameras, wallet, stored progress and recorded design events. A level is loaded either in
 * test mode, by overriding scene fields, or as from the menu, with a carrier object that survives
 * the load. It then waits frozen until Play is clicked, and frames of 1/60 s carry it to a win or
 * a fail. The fixture gives each test fresh preferences, an empty event list and a cleared restart
 * flag, so what a case needs stored or flagged has to be set before its level is loaded.
 */
#include "gameplay/GameManager.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "GameplayFixture.h"
#include "camera/TouchTranslator.h"
#include "platform/cameras/BlendListCamera.h"
#include "platform/cameras/VirtualCamera.h"
#include "records/Coins.h"
#include "snake/SnakeController.h"

namespace sq {
namespace {

using Strings = std::vector<std::string>;

TEST_F(GameplayTest, LevelStartsFrozenBehindTheInstructionsOfTheChosenLevel)
{
    LoadTestMode("Snow", 3);

    EXPECT_TRUE(Active("/Canvas/InstructionsPanel"));
    EXPECT_EQ(TextAt("/Canvas/InstructionsPanel/InstructionsText"), "Snow 3: hunt them all.");
    EXPECT_EQ(TextAt("/Canvas/GamePlayPanel/EnemyText"), "2");
    EXPECT_EQ(Time::timeScale, 0);
    EXPECT_FALSE(Get<Canvas>("/HUDCanvas").enabled());
    EXPECT_TRUE(Active("/Worlds/Snow/Level3"));
    for (const char* other : {"/Worlds/Forest", "/Worlds/Story", "/Worlds/Snow/Level2"})
        EXPECT_FALSE(Active(other));
    // The level opens on a camera that goes with its mode. The delayed set-up turns such a camera
    // off once play begins: CameraInput finds the green one off after 0.35 s of a Forest level.
    EXPECT_TRUE(Active("/Cameras/VirtualCameraWhite"));
    EXPECT_FALSE(Active("/Cameras/VirtualCameraGreen"));

    // Test mode keeps the scene's snake and its material, facing the spawn point's way.
    Transform& snake = At("/Snakes/Snake1")->transform();
    EXPECT_TRUE(snake.gameObject().activeSelf());
    EXPECT_FALSE(Active("/Snakes/Snake2"));
    EXPECT_EQ(snake.position(), At("/Worlds/Snow/Level3/SpawnPoint")->transform().position());
    EXPECT_NEAR(snake.eulerAngles().y, 90, 1e-3);
    // The same 90 degrees as the snake's heading, so the camera starts out looking the way the
    // snake faces.
    EXPECT_NEAR(Get<FreeLookCamera>("/Cameras/FreeLook").xAxis.value, 90, 1e-3);
    EXPECT_NEAR(Get<FreeLookCamera>("/Cameras/FreeLook").yAxis.value, 0.6f, 1e-6);
    const auto& controller = Get<SnakeController>("/Snakes/Snake1");
    EXPECT_EQ(controller.specialAttackType, SpecialAttackType::Icefall);
    EXPECT_EQ(controller.inputBy, SnakeController::InputDevice::MouseKeyboard);
    EXPECT_TRUE(log.Contains("In TestMode no NewDesignEvents will be Created"));
    EXPECT_TRUE(events.empty());

    // Frozen: neither the countdown nor the delayed camera set-up moves until Play.
    Advance(5);
    EXPECT_EQ(TextAt("/Canvas/GamePlayPanel/TimerText"), "00:32");
    EXPECT_TRUE(Active("/Cameras/VirtualCameraWhite"));
    Play();
    EXPECT_EQ(Time::timeScale, 1);
    EXPECT_FALSE(Active("/Canvas/InstructionsPanel"));
    EXPECT_TRUE(Get<Canvas>("/HUDCanvas").enabled());
}

TEST_F(GameplayTest, WithoutCarrierOrTestModeTheLevelNeverBegins)
{
    LoadGameplay();
    EXPECT_TRUE(log.Contains("Please Set to Test Mode or launch from Menu"));
    EXPECT_TRUE(log.Contains("No Mode "));
    EXPECT_FALSE(Director().enabled());
    EXPECT_FALSE(Active("/Canvas/InstructionsPanel"));
    EXPECT_FALSE(Active("/Snakes/Snake1"));
    // Time is not frozen here, so the 61 s that follow are real game time and a running countdown
    // would reach its end.
    EXPECT_EQ(Time::timeScale, 1);
    // Past the scene's countdown of 60 s: still nothing of the level runs.
    Advance(61);
    EXPECT_FALSE(Active("/Canvas/FailPanel"));
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(log.Contains("LevelFailed"));
}

// One input device and what it is to lead to: whether the touch translator runs, and the prefix of
// the camera's axis names. A prefix whose first character is zero means the camera is to have no
// axis names at all, rather than a bare " X" and " Y".
struct DeviceCase {
    SnakeController::InputDevice device;
    bool translatorEnabled;
    const char* axis;
};

class CameraInput : public GameplayTest, public ::testing::WithParamInterface<DeviceCase> {};

TEST_P(CameraInput, TheTranslatorIsSetUpOnceMoreThanAThirdOfASecondHasBeenPlayed)
{
    PlayerGameSettings settings = DefaultSettings();
    settings.inputDevice = GetParam().device;
    settings.touchSensitivity = 0.4f;
    // Level 2 with snake 2, so the checks on Snake2 below show that the menu's choice, not the
    // scene's first snake, is wired to the camera.
    LoadFromMenu("Forest", 2, 2, settings);
    auto& translator = Get<TouchTranslator>("/TouchTranslator");
    Play();
    Advance(0.35f);

    EXPECT_EQ(translator.enabled(), GetParam().translatorEnabled);
    EXPECT_EQ(translator.snakeController.get(), &Get<SnakeController>("/Snakes/Snake2"));
    const auto& cam = Get<FreeLookCamera>("/Cameras/FreeLook");
    EXPECT_EQ(cam.xAxis.inputAxisName, GetParam().axis[0] ? std::string(GetParam().axis) + " X" : "");
    EXPECT_EQ(cam.yAxis.inputAxisName, GetParam().axis[0] ? std::string(GetParam().axis) + " Y" : "");
    EXPECT_EQ(cam.follow.get(), &At("/Snakes/Snake2")->transform());
    EXPECT_FALSE(Active("/Cameras/VirtualCameraGreen"));
    if (GetParam().translatorEnabled) {
        // The setting of 0.4 is not handed on unchanged; the translator is to hold 0.6.
        EXPECT_FLOAT_EQ(translator.sensitivity, 0.6f);
    }
    // The blend-list camera gets its targets after a second of play.
    EXPECT_EQ(Get<BlendListCamera>("/Cameras/CameraList").follow.get(), nullptr);
    Advance(0.7f);
    // 0.35 s + 0.7 s = 1.05 s of play, just past the second at which the targets are set.
    EXPECT_EQ(Get<BlendListCamera>("/Cameras/CameraList").lookAt.get(), &At("/Snakes/Snake2")->transform());
}

INSTANTIATE_TEST_SUITE_P(Devices, CameraInput,
                         ::testing::Values(DeviceCase{SnakeController::InputDevice::MouseKeyboard, false,
                                                      "Mouse"},
                                           DeviceCase{SnakeController::InputDevice::Touch, true, ""}));

// By hand: (42.7 + 3.6) / 2 = 23.15 -> 23; (0 + 1) / 2 = 0.5 -> 0; (9 + 1) / 2 = 5. The sum is
// halved before it is cut to a whole number.
TEST(TimeBonus, IsHalfTheRemainingTimeAndTheDrawTruncated)
{
    EXPECT_EQ(GameManager::TimeBonus(42.7f, 3.6f), 23);
    EXPECT_EQ(GameManager::TimeBonus(0, 1), 0);
    EXPECT_EQ(GameManager::TimeBonus(9, 1), 5);
}

// Follows one win step by step instead of calling WinLevel, because the remaining time has to be
// set between the camera sequence and the payout for the bonus to be known.
TEST_F(GameplayTest, WinPaysTheLevelCoinsAndTheBonusIntoTheWalletAndOpensTheNextLevel)
{
    PlayerPrefs::SetInt("ForestLevels", 3);
    LoadFromMenu("Forest", 3);
    Play();
    Advance(4);
    Director().UpdateCoins(55);
    EXPECT_EQ(TextAt("/Canvas/GamePlayPanel/CoinsText"), "55");
    const int walletBefore = Coins::instance->getCoins();

    KillAll();
    EXPECT_TRUE(Director().getGameOverState());
    // Two seconds of win sequence and 0.05 s of the win delay: late enough for the camera to have
    // switched, too early for the complete panel.
    Advance(2.05f);
    // The blend-list camera has taken over and the HUD is locked.
    EXPECT_EQ(Get<BlendListCamera>("/Cameras/CameraList").priority, 11);
    EXPECT_FALSE(Get<Button>("/Canvas/GamePlayPanel/PauseBtn").interactable());
    EXPECT_FALSE(Active("/Canvas/CompletePanel"));
    // The win delay's last 0.95 s still count down: 42.7 s (within a frame) are left at the bonus.
    Menu().setTime(43.7f);
    // A frame more or less does not change the result: any remaining time from 41 s to just under
    // 43 s gives a bonus of 21 with a draw of 1.
    Advance(1);

    // By hand: the draw is exactly 1 with a win delay of 1; (42.7 + 1) x 0.5 = 21.85 -> 21; 55 + 21 = 76.
    const int expected = 76;
    EXPECT_TRUE(Active("/Canvas/CompletePanel"));
    EXPECT_FALSE(Active("/Canvas/GamePlayPanel"));
    EXPECT_EQ(TextAt("/Canvas/CompletePanel/CoinsAmount"), std::to_string(expected));
    EXPECT_EQ(Coins::instance->getCoins(), walletBefore + expected);
    // Read from the preference store itself, not through Coins, so the payout and the opened level
    // must have reached the preferences.
    EXPECT_EQ(store->GetInt("Coins"), walletBefore + expected);
    EXPECT_EQ(store->GetInt("ForestLevels"), 4);
    EXPECT_EQ(Get<BlendListCamera>("/Cameras/CameraList").priority, 9);
    EXPECT_FALSE(Get<Timer>("/Canvas/Timer").enabled());
    EXPECT_EQ(Time::timeScale, 0);
    EXPECT_EQ(events, (Strings{"Forest_LevelStarted_3", "Forest_LevelCompleted_3"}));
}

// The highest open level before a win, the level won, and the value expected afterwards. An empty
// optional means the key does not exist, which is a different case from a stored 0.
struct ProgressCase {
    std::optional<int> stored;
    int won;
    std::optional<int> after;
};

class Progress : public GameplayTest, public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(Progress, AdvancesOnlyFromTheHighestOpenLevel)
{
    const ProgressCase& c = GetParam();
    if (c.stored) PlayerPrefs::SetInt("SnowLevels", *c.stored);
    LoadTestMode("Snow", 1);
    // The won level is passed in directly, so the level loaded above does not matter to the
    // outcome.
    Director().UpdateLevelInPrefs(c.won);
    EXPECT_EQ(PlayerPrefs::HasKey("SnowLevels"), c.after.has_value());
    if (c.after) {
        EXPECT_EQ(PlayerPrefs::GetInt("SnowLevels", 0), *c.after);
    }
    // The message is expected exactly when the stored value stays as it was. That covers replaying
    // a lower level (5 stored, 3 won) as well as having nothing left to open (11 stored, 11 won).
    EXPECT_EQ(log.Contains("Already Played Last Level no more levels in this mode"), c.after == c.stored);
}

INSTANTIATE_TEST_SUITE_P(Levels, Progress,
                         ::testing::Values(ProgressCase{std::nullopt, 1, 2},
                                           ProgressCase{std::nullopt, 10, 11}, ProgressCase{5, 3, 5},
                                           ProgressCase{4, 4, 5}, ProgressCase{11, 11, 11}));

// How a level run ends in the design-event table.
enum class Run { Start, FailByTimer, FailReviveWin, FailReviveFail };

// One run of a level and the complete list of events it is to record, in order.
struct EventCase {
    const char* mode;
    int level;
    bool restarted;
    Run run;
    Strings events;
};

class DesignEvents : public GameplayTest, public ::testing::WithParamInterface<EventCase> {};

TEST_P(DesignEvents, NameTheModeTheLevelAndTheSecondChance)
{
    const EventCase& c = GetParam();
    // This flag is static and outlives a scene load. It decides whether the start is recorded as
    // LevelStarted or LevelRestarted, so it is set before the level begins.
    GameManager::gameRestarted = c.restarted;
    LoadFromMenu(c.mode, c.level);
    Play();
    if (c.run != Run::Start) FailByTimer();
    if (c.run == Run::FailReviveWin || c.run == Run::FailReviveFail) {
        Director().OnSecondChance();
        // No frame is needed between the revival and this: both helpers advance time themselves,
        // and the first of their frames brings the snake back.
        if (c.run == Run::FailReviveWin) WinLevel();
        if (c.run == Run::FailReviveFail) FailByTimer();
    }
    EXPECT_EQ(events, c.events);
}

// A second chance records no new start; only the ending after it carries the suffix RV. The fail
// before it keeps its plain name.
INSTANTIATE_TEST_SUITE_P(
    Runs, DesignEvents,
    ::testing::Values(
        EventCase{"Forest", 3, false, Run::Start, {"Forest_LevelStarted_3"}},
        EventCase{"Snow", 1, true, Run::Start, {"Snow_LevelRestarted_1"}},
        EventCase{"Story", 7, false, Run::FailByTimer, {"Story_LevelStarted_7", "Story_LevelFailed_7"}},
        EventCase{"Forest",
                  2,
                  false,
                  Run::FailReviveWin,
                  {"Forest_LevelStarted_2", "Forest_LevelFailed_2", "Forest_LevelCompleted_2RV"}},
        EventCase{"Forest",
                  10,
                  false,
                  Run::FailReviveWin,
                  {"Forest_LevelStarted_10", "Forest_LevelFailed_10", "Forest_LevelCompleted_10RV"}},
        EventCase{"Snow",
                  6,
                  false,
                  Run::FailReviveFail,
                  {"Snow_LevelStarted_6", "Snow_LevelFailed_6", "Snow_LevelFailed_6RV"}}));

TEST_F(GameplayTest, RestartAndNextLevelFromTheCompletePanel)
{
    // The reference stays valid through both reloads below, because the carrier is kept across
    // scene loads.
    CurrentPlayerData& carrier = LoadFromMenu("Snow", 4);
    Play();
    WinLevel();
    Click("/Canvas/CompletePanel/RestartBtn");
    Frame();
    EXPECT_EQ(Time::timeScale, 0);  // behind the instructions again
    Play();
    WinLevel();
    Click("/Canvas/CompletePanel/NextBtn");
    Frame();
    EXPECT_EQ(carrier.GetSelections().questNo, 5);
    EXPECT_TRUE(Active("/Worlds/Snow/Level5"));
    // The restart counts only for the load it caused: level 5, reached by the next button, is
    // recorded as started, not restarted.
    EXPECT_EQ(events, (Strings{"Snow_LevelStarted_4", "Snow_LevelCompleted_4", "Snow_LevelRestarted_4",
                               "Snow_LevelCompleted_4", "Snow_LevelStarted_5"}));
}

TEST_F(GameplayTest, SecondChanceRevivesOnceAndTheLevelRunsAgain)
{
    LoadTestMode("Forest", 2);
    Play();
    auto& snake = Get<SnakeController>("/Snakes/Snake1");
    const FieldInfo* dead = TypeOf<SnakeController>().FindField("dead");
    const bool yes = true;
    // The flag is set by reflection, as the snake has not really died here. Without it the check
    // after the revival would pass even if the revival left the flag alone.
    dead->Write(static_cast<Object*>(&snake), &yes);
    FailByTimer();
    EXPECT_TRUE(log.Contains("In TestMode no NewDesignEvent created for LevelFailed"));
    EXPECT_EQ(Time::timeScale, 0);
    ASSERT_TRUE(Active("/Canvas/FailPanel/RespawnBtn"));

    Director().OnSecondChance();
    EXPECT_FALSE(snake.dead());
    EXPECT_EQ(snake.shield, 100);
    EXPECT_FALSE(Director().getGameOverState());
    EXPECT_FALSE(Active("/Canvas/FailPanel"));
    EXPECT_TRUE(Active("/Canvas/GamePlayPanel"));
    EXPECT_FALSE(Active("/Canvas/FailPanel/RespawnBtn"));
    EXPECT_TRUE(Get<Timer>("/Canvas/Timer").enabled());
    // As the fail left them, until the revived snake is back in the next frame.
    EXPECT_EQ(Time::timeScale, 0);
    EXPECT_FALSE(Get<Canvas>("/HUDCanvas").enabled());

    Frame();
    EXPECT_EQ(Time::timeScale, 1);
    EXPECT_TRUE(Get<Canvas>("/HUDCanvas").enabled());
    // With the frame above this makes 1.5 s: 32 - 1.5 = 30.5, shown as 00:30. The countdown began
    // again from the full time, not from where the fail left it.
    Advance(1.5f - kStep);
    EXPECT_EQ(TextAt("/Canvas/GamePlayPanel/TimerText"), "00:30");  // 32 s from the full time

    Advance(10);
    Director().OnSecondChance();  // used up: the countdown goes on
    // 32 - 11.5 = 20.5. A second revival would have put the countdown back to about 32 s.
    EXPECT_EQ(TextAt("/Canvas/GamePlayPanel/TimerText"), "00:20");
    // The revived level can still be lost: the helper itself asserts that the fail panel opens
    // again.
    FailByTimer();
}

}  // namespace
}  // namespace sq
