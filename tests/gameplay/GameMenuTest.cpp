/*
 * Drives the in-game menu the way a player does, by key, button and toggle, and checks the panels,
 * texts, time scale and scene that result. Most tests share the gameplay fixture and its loaded
 * level; the frame-rate overlay is tested on a bare engine of its own, since it needs no scene.
 * Pausing freezes game time, so a test has to resume before it can advance a level any further.
 */
#include "gameplay/GameMenu.h"

#include <gtest/gtest.h>

#include "GameplayFixture.h"
#include "gameplay/FPSCounter.h"
#include "snake/SnakeController.h"

namespace sq {
namespace {

TEST_F(GameplayTest, BackKeyPausesAndResumesOnEveryPanel)
{
    LoadTestMode("Forest", 2);
    Play();
    // The release gets a frame of its own; without it the key would still be down and the next
    // call would not be a new press.
    auto back = [this] {
        engine.input().FeedKey(KeyCode::Escape, true);
        Frame();
        engine.input().FeedKey(KeyCode::Escape, false);
        Frame();
    };

    back();
    EXPECT_TRUE(Active("/Canvas/PausePanel"));
    EXPECT_FALSE(Active("/Canvas/GamePlayPanel"));
    EXPECT_TRUE(Director().isPaused());
    EXPECT_EQ(Time::timeScale, 0);
    EXPECT_FALSE(Get<Canvas>("/HUDCanvas").enabled());
    EXPECT_TRUE(log.Contains("Game Paused"));
    back();
    EXPECT_FALSE(Active("/Canvas/PausePanel"));
    EXPECT_TRUE(Active("/Canvas/GamePlayPanel"));
    EXPECT_FALSE(Director().isPaused());
    EXPECT_EQ(Time::timeScale, 1);
    EXPECT_TRUE(Get<Canvas>("/HUDCanvas").enabled());

    // On the fail panel too: the pause panel comes over it and leaves it up.
    FailByTimer();
    back();
    EXPECT_TRUE(Active("/Canvas/PausePanel"));
    EXPECT_FALSE(Active("/Canvas/GamePlayPanel"));
    back();
    // Resuming sets time running again; it does not go back to the 0 that a fail leaves.
    EXPECT_EQ(Time::timeScale, 1);
    EXPECT_TRUE(Active("/Canvas/FailPanel"));
    EXPECT_TRUE(Active("/Canvas/GamePlayPanel"));
}

// A chosen level, the two labels its panels are to show, and whether the complete panel offers a
// next level. Each mode has ten levels, so level 10 hides the button.
struct PanelTexts {
    const char* mode;
    int level;
    const char* modeText;
    const char* levelText;
    bool nextShown;
};

class PanelNames : public GameplayTest, public ::testing::WithParamInterface<PanelTexts> {};

TEST_P(PanelNames, NameTheModeAndLevelAndHideNextOnTheLastLevel)
{
    LoadTestMode(GetParam().mode, GetParam().level);
    // Each panel's labels start with a letter of their own, so the paths come out as, for example,
    // /Canvas/PausePanel/PGameMode. The labels are filled at load, before any of these panels has
    // been opened.
    for (const char* panel : {"CompletePanel/C", "PausePanel/P", "FailPanel/F"}) {
        const std::string base = std::string("/Canvas/") + panel;
        EXPECT_EQ(TextAt(base + "GameMode"), GetParam().modeText);
        EXPECT_EQ(TextAt(base + "LevelNo"), GetParam().levelText);
    }
    // The button's own flag is read, because the panel around it is still closed and Active would
    // be false for every row.
    EXPECT_EQ(At("/Canvas/CompletePanel/NextBtn")->activeSelf(), GetParam().nextShown);
}

INSTANTIATE_TEST_SUITE_P(Levels, PanelNames,
                         ::testing::Values(PanelTexts{"Snow", 4, "Snow Mode", "Level 4", true},
                                           PanelTexts{"Story", 9, "Story Mode", "Level 9", true},
                                           PanelTexts{"Forest", 10, "Forest Mode", "Level 10", false}));

// During play the counter is padded to two digits (5 -> 05) and longer numbers stay whole; the
// complete panel shows the bare number.
TEST_F(GameplayTest, CoinCountersUseTheirFormats)
{
    LoadTestMode("Forest", 2);
    Menu().UpdateCoinOnGamePlayPanel(5);
    EXPECT_EQ(TextAt("/Canvas/GamePlayPanel/CoinsText"), "05");
    Menu().UpdateCoinOnGamePlayPanel(123);
    EXPECT_EQ(TextAt("/Canvas/GamePlayPanel/CoinsText"), "123");
    Menu().UpdateCoinsOnComplete(5);
    EXPECT_EQ(TextAt("/Canvas/CompletePanel/CoinsAmount"), "5");
}

TEST_F(GameplayTest, AutoAttackToggleGreysTheAttackButtonAndLastsIntoTheNextLevel)
{
    CurrentPlayerData& carrier = LoadFromMenu("Forest", 3);
    Play();
    ASSERT_TRUE(Get<Button>("/Canvas/GamePlayPanel/AttackBtn").interactable());
    Click("/Canvas/GamePlayPanel/PauseBtn");
    std::string why;
    ASSERT_TRUE(EventSystem::SetToggle(*At("/Canvas/PausePanel/AutoAttackToggle"), true, &why)) << why;
    EXPECT_FALSE(Get<Button>("/Canvas/GamePlayPanel/AttackBtn").interactable());
    EXPECT_TRUE(Get<SnakeController>("/Snakes/Snake1").autoAttack);
    // The carrier holds the setting too, which is how it reaches the next level's newly loaded
    // toggle, button and snake.
    EXPECT_TRUE(carrier.GetPlayerSettings().autoAttackToggle);

    // The win sequence runs on game time, which stands still while the pause panel is up.
    Click("/Canvas/PausePanel/ResumeBtn");
    WinLevel();
    Click("/Canvas/CompletePanel/NextBtn");
    Frame();
    EXPECT_TRUE(Active("/Worlds/Forest/Level4"));
    EXPECT_TRUE(Get<Toggle>("/Canvas/PausePanel/AutoAttackToggle").isOn());
    EXPECT_FALSE(Get<Button>("/Canvas/GamePlayPanel/AttackBtn").interactable());
    EXPECT_TRUE(Get<SnakeController>("/Snakes/Snake1").autoAttack);
}

TEST_F(GameplayTest, LoadSceneOfAnUnknownIndexLoadsNothing)
{
    LoadTestMode("Forest", 2);
    Scene* before = &SceneManager::GetActiveScene();
    // The build list has only indices 0 and 1.
    Menu().LoadScene(7);
    Frame();
    EXPECT_TRUE(log.Contains("No Such Scene with 7 index"));
    EXPECT_EQ(&SceneManager::GetActiveScene(), before);
    // The level was still frozen behind its instructions, so even a refused load sets the time
    // scale back to 1.
    EXPECT_EQ(Time::timeScale, 1);
    Click("/Canvas/InstructionsPanel/PlayBtn");
    Click("/Canvas/GamePlayPanel/PauseBtn");
    Click("/Canvas/PausePanel/MenuBtn");
    Frame();
    EXPECT_TRUE(log.Contains("Going To Menu"));
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex(), 0);
}

struct Rate {
    int frames;     // frames in the first 0.3 s period
    float delta;    // real seconds per frame: `frames` of them end just past 0.3 s
    const char* shown;
};

class FPSCounterTest : public ::testing::TestWithParam<Rate> {};

TEST_P(FPSCounterTest, ShowsTheFramesOfTheFirstPeriodPerSecondInWholeNumbers)
{
    Engine engine;
    Time::timeScale = 0;  // real time counts, frozen or not
    auto& text = GameObject::Create("FPS").AddComponent<Text>();
    auto& overlay = text.gameObject().AddComponent<FPSCounter>();
    overlay.fpsText = &text;
    // One frame short of the period: 17 frames of 16.7 ms make 0.2839 s, and the 18th ends at
    // 0.3006 s. Nothing may be written before that.
    for (int i = 0; i < GetParam().frames - 1; ++i)
        engine.Frame(GetParam().delta);
    EXPECT_EQ(text.text, "");
    engine.Frame(GetParam().delta);
    // The count is divided by the nominal 0.3 s, not by the time that really passed: 50 / 0.3 =
    // 166.7, shown as 166, where 50 / 0.305 would give 163.
    EXPECT_EQ(text.text, GetParam().shown);
}

// By hand: frames / 0.3; 50 frames of 6.1 ms end at 0.305 s (49 at 0.2989 s).
INSTANTIATE_TEST_SUITE_P(Rates, FPSCounterTest,
                         ::testing::Values(Rate{50, 0.0061f, "FPS:166"}, Rate{18, 0.0167f, "FPS:60"},
                                           Rate{9, 0.0334f, "FPS:30"}));

}  // namespace
}  // namespace sq
