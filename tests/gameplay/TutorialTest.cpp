/*
 * Checks the player guide of a mode's first level. The guide waits in game time, shows a hint,
 * freezes the game until the hint is closed, and then waits for the next, switching itself off
 * after the last. Pausing holds this chain up, and a hint that cannot appear must not block it.
 */
#include "gameplay/Tutorial.h"

#include <gtest/gtest.h>

#include "GameplayFixture.h"

namespace sq {
namespace {

// In the order in which the guide shows them; the tests index into it.
constexpr const char* kHints[] = {"JoystickHint", "SprintHint", "AttackHint", "SpecialAttackHint"};

std::string HintPath(const char* hint)
{
    return std::string("/Canvas/GuidePanel/") + hint;
}

TEST_F(GameplayTest, FirstLevelShowsFourHintsEachFreezingTheGameUntilClosed)
{
    LoadTestMode("Story", 1);
    EXPECT_TRUE(Active("/Canvas/GuidePanel"));
    EXPECT_TRUE(log.Contains("Level 1, so launching Player Guide"));
    EXPECT_TRUE(log.Contains("Launched Player Guide"));
    Advance(10);  // behind the instructions the three seconds do not pass
    EXPECT_FALSE(Active(HintPath(kHints[0])));
    Play();

    for (const char* hint : kHints) {
        // The first hint comes three seconds after play starts, the later ones two seconds after
        // the previous close. Comparing pointers works because hint is copied from this same
        // array.
        Advance(hint == kHints[0] ? 3.0f : 2.0f);
        ASSERT_TRUE(Active(HintPath(hint))) << hint;
        EXPECT_EQ(Time::timeScale, 0) << hint;
        // Five seconds of real time pass at scale 0, so the countdown must come out exactly equal.
        const float countdown = Menu().getRemainingTime();
        Advance(5);
        EXPECT_TRUE(Active(HintPath(hint)));
        EXPECT_EQ(Menu().getRemainingTime(), countdown);
        Click(HintPath(hint) + "/CloseBtn");
        Frame();
        EXPECT_EQ(Time::timeScale, 1) << hint;
    }
    EXPECT_FALSE(Active("/Canvas/GuidePanel"));
    EXPECT_FALSE(Get<Tutorial>("/Canvas/GuidePanel").enabled());
}

// 2.5 s before the pause and 0.6 s after it make 3.1 s, just past the three-second wait. A wait
// that started over on resume would still have 2.4 s to go.
TEST_F(GameplayTest, GuideWaitsForTheGameToBeResumed)
{
    LoadTestMode("Forest", 1);
    Play();
    Advance(2.5f);
    Click("/Canvas/GamePlayPanel/PauseBtn");
    Advance(5);  // paused, the guide's wait stands still
    EXPECT_FALSE(Active(HintPath(kHints[0])));
    Click("/Canvas/PausePanel/ResumeBtn");
    Advance(0.6f);
    EXPECT_TRUE(Active(HintPath(kHints[0])));
}

// Only the flag is set and the clock keeps running, so the wait is over after 4 s. The hint is
// held back by the flag alone and comes in the frame after it drops.
TEST_F(GameplayTest, GuideHoldsTheFirstHintWhileThePauseFlagIsUp)
{
    LoadTestMode("Forest", 1);
    Play();
    Director().setIsPaused(true);
    Advance(4);
    EXPECT_FALSE(Active(HintPath(kHints[0])));
    Director().setIsPaused(false);
    Frame();
    EXPECT_TRUE(Active(HintPath(kHints[0])));
    EXPECT_EQ(Time::timeScale, 0);
}

// Under an inactive parent the hint cannot become visible, nor can its close button be pressed.
// Freezing for it would lock the game, so the scale stays 1 and the next hint follows after the
// usual two seconds.
TEST_F(GameplayTest, AHintThatCannotShowCountsAsClosed)
{
    LoadTestMode("Snow", 1);
    GameObject& hidden = GameObject::Create("Hidden", &At("/Canvas/GuidePanel")->transform());
    hidden.SetActive(false);
    At(HintPath(kHints[0]))->transform().SetParent(&hidden.transform());
    Play();
    Advance(3);
    EXPECT_EQ(Time::timeScale, 1);
    Advance(2);
    EXPECT_TRUE(Active(HintPath(kHints[1])));
}

TEST_F(GameplayTest, OtherLevelsHaveNoGuide)
{
    LoadTestMode("Forest", 2);
    Play();
    Advance(6);
    EXPECT_FALSE(Active("/Canvas/GuidePanel"));
    EXPECT_FALSE(Get<Tutorial>("/Canvas/GuidePanel").enabled());
    EXPECT_EQ(Time::timeScale, 1);
}

}  // namespace
}  // namespace sq
