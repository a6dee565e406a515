/*
 * Plays levels in the gameplay scene and checks how they end, or that they do not begin, and what
 * resumes, pause ads and a full purse do along the way. A case stores its preferences before it
 * loads a level; Play then leaves the instructions, behind which the game stands frozen. Frame and
 * Advance move time, and the outcome is read from the director, the quest manager, the wallet, the
 * store, the panels, the log and the recorded events.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "GameplayFixture.h"
#include "records/Coins.h"
#include "snake/SnakeController.h"

namespace sq {
namespace {

using Strings = std::vector<std::string>;

// Kill reports name an animal by the instance ID of its transform; the game object's own ID
// matches nothing in the quest list and would remove no animal.
int32_t IdOf(const Ref<GameObject>& enemy)
{
    return enemy->transform().GetInstanceID();
}

TEST_F(GameplayTest, ALateOrRepeatedKillReportWinsNothingMore)
{
    PlayerPrefs::SetInt("ForestLevels", 2);
    LoadFromMenu("Forest", 2);
    Play();
    Advance(1);
    const int walletBefore = Coins::instance->getCoins();
    // Taken before KillAll, since reported animals leave the list and back() needs an element.
    const int32_t last = IdOf(Quest().GetEnemiesList().back());
    KillAll();
    Quest().RegisterKill(last);  // a second effect on the same animal in the same step
    WinLevel();
    const int paid = Coins::instance->getCoins() - walletBefore;
    const std::string shown = TextAt("/Canvas/CompletePanel/CoinsAmount");
    EXPECT_EQ(std::to_string(paid), shown);

    Quest().RegisterKill(last);  // a stray report on the complete panel
    Director().UpdateCoins(30);  // and the reward it would pay
    // Game time must run for a second win to get anywhere; five seconds is longer than the roughly
    // three a win takes.
    Time::timeScale = 1;
    Advance(5);
    EXPECT_EQ(Coins::instance->getCoins() - walletBefore, paid);
    EXPECT_EQ(TextAt("/Canvas/CompletePanel/CoinsAmount"), shown);
    EXPECT_EQ(Director().currentCoins, paid);
    EXPECT_EQ(store->GetInt("ForestLevels"), 3);
    EXPECT_EQ(events, (Strings{"Forest_LevelStarted_2", "Forest_LevelCompleted_2"}));
    EXPECT_TRUE(log.Contains("The level has already ended; this kill starts no win"));
}

TEST_F(GameplayTest, AKillDuringTheFailWaitLeavesTheFailInChargeUntilTheSecondChanceWins)
{
    PlayerPrefs::SetInt("ForestLevels", 3);
    LoadFromMenu("Forest", 3);
    Play();
    // With 0.1 s left, time runs out about halfway through the 0.2 s advance. Only some 0.1 s of
    // the half-second fail wait has then passed, so the kills below fall inside it.
    Menu().setTime(0.1f);
    Advance(0.2f);  // time over: the fail sequence waits its half second
    ASSERT_TRUE(Director().getGameOverState());
    ASSERT_FALSE(Active("/Canvas/FailPanel"));
    KillAll();
    Director().UpdateCoins(25);  // the last animal's reward
    // Long enough for either ending: the fail needs the rest of its half second, a win about three
    // seconds, so a win started by the kills would show its panel here.
    Advance(3.5f);
    EXPECT_TRUE(Active("/Canvas/FailPanel"));
    EXPECT_FALSE(Active("/Canvas/CompletePanel"));
    EXPECT_FALSE(Quest().GetAllObjectivesCompletionStatus());
    EXPECT_EQ(Director().currentCoins, 0);
    EXPECT_EQ(store->GetInt("ForestLevels"), 3);
    EXPECT_EQ(events, (Strings{"Forest_LevelStarted_3", "Forest_LevelFailed_3"}));
    EXPECT_EQ(TextAt("/Canvas/GamePlayPanel/EnemyText"), "0");

    // Revived with every animal dead: the level is won after all.
    Director().OnSecondChance();
    Frame();
    EXPECT_EQ(Time::timeScale, 1);
    Advance(3.1f);
    EXPECT_TRUE(Active("/Canvas/CompletePanel"));
    // A completion after a revive carries RV behind the level number, and the earlier failure
    // stays on record.
    EXPECT_EQ(events,
              (Strings{"Forest_LevelStarted_3", "Forest_LevelFailed_3", "Forest_LevelCompleted_3RV"}));
    EXPECT_EQ(store->GetInt("ForestLevels"), 4);
}

// One start that leaves the scene without a level; the level number is read only when a mode is
// set.
struct NoStart {
    const char* name;
    const char* mode;  // nullptr: no carrier and no test mode
    int level;
    const char* logged;
    bool snakeActive;
};

class LevelNeverBegins : public GameplayTest, public ::testing::WithParamInterface<NoStart> {};

TEST_P(LevelNeverBegins, NothingOfItRunsAndReEnablingTheDirectorKeepsItStopped)
{
    const NoStart& c = GetParam();
    if (c.mode) {
        LoadFromMenu(c.mode, c.level);
    } else {
        LoadGameplay();
    }
    EXPECT_TRUE(log.Contains(c.logged)) << c.logged;
    EXPECT_FALSE(Director().enabled());
    EXPECT_FALSE(Quest().enabled());
    EXPECT_EQ(Active("/Snakes/Snake1"), c.snakeActive);
    EXPECT_FALSE(Active("/Canvas/InstructionsPanel"));
    EXPECT_FALSE(Get<Timer>("/Canvas/Timer").enabled());
    // A level that begins waits at scale 0 behind its instructions. Here the clock runs, so the 65
    // s below are game time in which a countdown could really run out.
    EXPECT_EQ(Time::timeScale, 1);

    // Well past the scene's countdown of 60 s: no fail, no event.
    Advance(65);
    EXPECT_FALSE(Active("/Canvas/FailPanel"));
    EXPECT_FALSE(Director().getGameOverState());
    EXPECT_TRUE(events.empty());

    // Switching the director on again must not start half a level: within one frame it turns
    // itself off and logs the reason.
    Director().setEnabled(true);
    Frame();
    EXPECT_FALSE(Director().enabled());
    EXPECT_TRUE(log.Contains("The level did not begin; the director stays stopped"));
    Advance(1);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(Active("/Canvas/InstructionsPanel"));
}

// The rows stop at different points: no mode, an unknown mode, level numbers the mode lacks (0 and
// 12), and level 11, which is found but lacks its children, so its message carries the object's
// name, Unfinished. Row names become part of the test names and must be unique.
INSTANTIATE_TEST_SUITE_P(
    Starts, LevelNeverBegins,
    ::testing::Values(NoStart{"NoCarrier", nullptr, 1, "Please Set to Test Mode or launch from Menu", false},
                      NoStart{"UnknownMode", "Desert", 2, "Some Error in ModeSelection", true},
                      NoStart{"LevelZero", "Forest", 0, "No Level 0 in mode Forest", true},
                      NoStart{"LevelTwelve", "Snow", 12, "No Level 12 in mode Snow", true},
                      NoStart{"NoSpawnPoint", "Forest", 11,
                              "Level Unfinished needs a spawn point (child 0) and enemies (child 1)", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameplayTest, UnknownModeIsAlsoNamedByTheObjectives)
{
    LoadFromMenu("Desert", 2);
    EXPECT_TRUE(log.Contains("No Mode Desert"));
}

TEST_F(GameplayTest, AfterASecondChanceTheDirectorResumesOnceTheSnakeIsBack)
{
    LoadTestMode("Story", 4);
    Play();
    FailByTimer();
    Director().OnSecondChance();
    // The revived snake is back at the next frame; then play runs again.
    Frame();
    EXPECT_EQ(Time::timeScale, 1);
    EXPECT_TRUE(Get<Canvas>("/HUDCanvas").enabled());
    EXPECT_FALSE(Director().isPaused());
    EXPECT_EQ(Logged("Game Resumed"), 1);
    Advance(1.5f);
    // 34 s less 1.5 s leaves about 32.5, cut to whole seconds. Without a refill at the revive the
    // countdown would still be used up.
    EXPECT_EQ(TextAt("/Canvas/GamePlayPanel/TimerText"), "00:32");  // 34 s from the full time

    // The rewarded ad's close resumes again: nothing changes.
    Menu().ResumeGame();
    Frame();
    EXPECT_EQ(Logged("Game Resumed"), 1);
    EXPECT_EQ(Time::timeScale, 1);

    // A close that comes before the director's own resume is the one resume.
    FailByTimer();
    EXPECT_EQ(Time::timeScale, 0);
    Menu().ResumeGame();  // no second chance left: the fail panel stays frozen
    EXPECT_EQ(Time::timeScale, 0);
    EXPECT_TRUE(Active("/Canvas/FailPanel"));
}

// ResumeGame comes ahead of the resume the director makes at the next frame. The three frames give
// that later resume its chance to run, and the count of 1 shows it adds nothing.
TEST_F(GameplayTest, AnAdCloseBeforeTheDirectorsResumeIsTheOnlyResume)
{
    LoadTestMode("Forest", 2);
    Play();
    FailByTimer();
    Director().OnSecondChance();
    Menu().ResumeGame();
    EXPECT_EQ(Time::timeScale, 1);
    Frame(3);
    EXPECT_EQ(Logged("Game Resumed"), 1);
}

TEST_F(GameplayTest, ResumingWithinASecondCallsOffThePausesAd)
{
    GoOnline();
    LoadTestMode("Forest", 2);
    Play();
    Click("/Canvas/GamePlayPanel/PauseBtn");
    Frame();
    EXPECT_TRUE(Active("/Canvas/AdLoadingPanel"));
    Advance(0.5f);
    Click("/Canvas/PausePanel/ResumeBtn");
    EXPECT_FALSE(Active("/Canvas/AdLoadingPanel"));
    // Half a second of the wait was used up; two more go past the one-second mark, so a wait that
    // was merely hidden would show its ad here.
    Advance(2);
    EXPECT_FALSE(Active("/Canvas/AdLoadingPanel"));
    EXPECT_FALSE(log.Contains("Showing Banner and Interstitial AD"));
    EXPECT_EQ(Time::timeScale, 1);
}

TEST_F(GameplayTest, ThePausesAdComesAfterASecondOfRealTime)
{
    GoOnline();
    LoadTestMode("Forest", 2);
    Play();
    Click("/Canvas/GamePlayPanel/PauseBtn");
    // Real time: the frozen game does not hold the wait up.
    Advance(0.95f);
    EXPECT_TRUE(Active("/Canvas/AdLoadingPanel"));
    EXPECT_FALSE(log.Contains("Showing Banner and Interstitial AD"));
    // 0.95 s and 0.1 s make 1.05 s, so the two groups of checks stand just before and just after
    // the one-second mark.
    Advance(0.1f);
    EXPECT_FALSE(Active("/Canvas/AdLoadingPanel"));
    EXPECT_TRUE(log.Contains("Showing Banner and Interstitial AD"));
    EXPECT_EQ(Time::timeScale, 0);
}

TEST_F(GameplayTest, RespawnWithoutNetworkShowsTheNoInternetPanelForOneAndAHalfSeconds)
{
    LoadTestMode("Forest", 2);
    Play();
    FailByTimer();
    Click("/Canvas/FailPanel/RespawnBtn");
    Frame();
    EXPECT_TRUE(Active("/Canvas/NoInternetPanel"));
    // The failed level holds the time scale at 0, so the panel's wait runs on real time. 1.4 s
    // lies before its 1.5 s end and 1.4 + 0.15 = 1.55 s after it.
    Advance(1.4f);
    EXPECT_TRUE(Active("/Canvas/NoInternetPanel"));
    Advance(0.15f);
    EXPECT_FALSE(Active("/Canvas/NoInternetPanel"));
    // No ad, so no second chance: the level stays lost.
    EXPECT_TRUE(Active("/Canvas/FailPanel"));
    EXPECT_TRUE(Director().secondChance);
    EXPECT_EQ(Time::timeScale, 0);
}

TEST_F(GameplayTest, HideAdOfAnotherTypeIsAWrongAdtype)
{
    LoadTestMode("Forest", 2);
    EXPECT_FALSE(log.Contains("Wrong Adtype"));
    Director().HideAd(GameManager::kRewarded);
    EXPECT_TRUE(log.Contains("Wrong Adtype"));
}

// A mode with the camera it starts on: green if set, otherwise white.
struct StartCamera {
    const char* mode;
    bool green;
};

class ModeCamera : public GameplayTest, public ::testing::WithParamInterface<StartCamera> {};

TEST_P(ModeCamera, StartsTheModesView)
{
    LoadFromMenu(GetParam().mode, 2);
    EXPECT_EQ(Active("/Cameras/VirtualCameraGreen"), GetParam().green);
    EXPECT_EQ(Active("/Cameras/VirtualCameraWhite"), !GetParam().green);
}

INSTANTIATE_TEST_SUITE_P(Modes, ModeCamera,
                         ::testing::Values(StartCamera{"Forest", true}, StartCamera{"Story", true},
                                           StartCamera{"Snow", false}));

TEST_F(GameplayTest, CoinSumsHoldAtTheLargestCount)
{
    PlayerPrefs::SetInt("Coins", INT_MAX - 5);
    LoadFromMenu("Forest", 2);
    Play();
    // INT_MAX - 1 leaves room for one more coin; adding 40 in plain int arithmetic would overflow,
    // so the sum has to stop at 2147483647.
    Director().UpdateCoins(INT_MAX - 1);
    Director().UpdateCoins(40);
    EXPECT_EQ(Director().currentCoins, INT_MAX);
    EXPECT_EQ(TextAt("/Canvas/GamePlayPanel/CoinsText"), "2147483647");
    // Without a wallet in the scene the purse goes to the stored balance, saturated too.
    Destroy(Coins::instance->gameObject());
    // Destruction completes during a frame; the assert then makes sure the wallet reference reads
    // as null before the win pays out.
    Frame();
    ASSERT_FALSE(Coins::instance);
    WinLevel();
    // The panel shows the whole purse, although the stored balance of INT_MAX - 5 had room for
    // only five of those coins.
    EXPECT_EQ(TextAt("/Canvas/CompletePanel/CoinsAmount"), "2147483647");
    EXPECT_EQ(store->GetInt("Coins"), INT_MAX);
}

}  // namespace
}  // namespace sq
