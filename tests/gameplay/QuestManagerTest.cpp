/*
 * Checks how the quest manager counts a level's animals and decides that it is won. Loading a
 * level fills the list from its enemies container; each matching kill report takes one animal out
 * and updates the number on screen, and the report that empties the list starts the win. The
 * distance list is a sorted view that leaves the original order alone.
 */
#include "gameplay/QuestManager.h"

#include <gtest/gtest.h>

#include "GameplayFixture.h"

namespace sq {
namespace {

TEST_F(GameplayTest, EveryChildOfTheEnemiesContainerIsATargetActiveOrNot)
{
    LoadTestMode("Forest", 2);
    EXPECT_EQ(TextAt("/Canvas/GamePlayPanel/EnemyText"), "5");
    EXPECT_TRUE(log.Contains("ActiveMode: Forest"));
    EXPECT_TRUE(log.Contains("ActiveLevel: Level2"));
    EXPECT_EQ(Quest().getCurrentLevelNo(), 2);
    EXPECT_EQ(Quest().getCurrentLevelTime(), 32);
}

TEST_F(GameplayTest, KillReportsShrinkTheListAndTheLastOneStartsTheWin)
{
    LoadTestMode("Forest", 3);
    Play();
    const int32_t first = At("/Worlds/Forest/Level3/Enemies/Animal1")->transform().GetInstanceID();
    const int32_t second = At("/Worlds/Forest/Level3/Enemies/Animal2")->transform().GetInstanceID();
    // An object's own identifier is not its transform's, and a repeated report removes nothing.
    Quest().RegisterKill(At("/Worlds/Forest/Level3/Enemies/Animal1")->GetInstanceID());
    Quest().RegisterKill(first);
    Quest().RegisterKill(first);
    // Three reports, but only one matched: two animals less one leaves 1.
    EXPECT_EQ(TextAt("/Canvas/GamePlayPanel/EnemyText"), "1");
    EXPECT_FALSE(Quest().GetAllObjectivesCompletionStatus());
    EXPECT_FALSE(Director().getGameOverState());

    // The last report sets both states within the call itself; no frame passes before the checks.
    Quest().RegisterKill(second);
    EXPECT_EQ(TextAt("/Canvas/GamePlayPanel/EnemyText"), "0");
    EXPECT_TRUE(Quest().GetAllObjectivesCompletionStatus());
    EXPECT_TRUE(Director().getGameOverState());
    EXPECT_TRUE(Quest().GetEnemiesWithDistances().empty());
    // The fail that a running-out timer would start gives way to the win.
    Menu().setTime(0.1f);
    // The countdown ends after 0.1 s, well inside the win's three seconds, so both endings had
    // their chance.
    Advance(3.1f);
    EXPECT_TRUE(Active("/Canvas/CompletePanel"));
    EXPECT_FALSE(Active("/Canvas/FailPanel"));
}

// Far1 and Far2 are equally far away, so Far1 must stay ahead of Far2 as in the container; a sort
// that is not stable could swap them.
TEST_F(GameplayTest, EnemiesWithDistancesAreNearestFirstAndKeepTheirOrderOnTies)
{
    LoadTestMode("Forest", 4);
    const auto list = Quest().GetEnemiesWithDistances();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].enemy->gameObject().name, "Near");
    EXPECT_EQ(list[1].enemy->gameObject().name, "Far1");
    EXPECT_EQ(list[2].enemy->gameObject().name, "Far2");
    EXPECT_FLOAT_EQ(list[0].distance, 4);
    EXPECT_FLOAT_EQ(list[2].distance, 12.5f);
    // The level's own list keeps the container's order.
    EXPECT_EQ(Quest().GetEnemiesList().front()->name, "Far1");
}

// An empty list must not count as a finished one. The win comes from a kill report, and here there
// is no animal to report.
TEST_F(GameplayTest, ALevelWithoutEnemiesEndsOnlyByTheTimer)
{
    LoadTestMode("Forest", 5);
    Play();
    EXPECT_EQ(TextAt("/Canvas/GamePlayPanel/EnemyText"), "0");
    FailByTimer();
    EXPECT_FALSE(Quest().GetAllObjectivesCompletionStatus());
}

}  // namespace
}  // namespace sq
