#include "menu/MenuSnake.h"

#include <gtest/gtest.h>

#include "menu/MenuFixture.h"

namespace sq {
namespace {

TEST_F(MenuTest, BackKeyWaitsForTheFirstPanelRefreshThenFollowsItsTable)
{
    LoadMenu();
    // Within the first half second the menu does not yet know its panel.
    Back();
    EXPECT_TRUE(Active("/Canvas/Menu"));
    EXPECT_FALSE(Active("/Canvas/Exit"));
    Advance(0.5f);
    EXPECT_EQ(Menu().currentPanel, "Menu");

    struct Step {
        const char* open;  // the panel shown by a button, or null for none
        const char* shownAfterBack;
        const char* hiddenAfterBack;
        bool models;  // display snakes shown after the back key
    };
    // On "Menu" the back key shows "Exit" with no ad request (offline or not, none is made).
    Back();
    EXPECT_TRUE(Active("/Canvas/Exit"));
    EXPECT_FALSE(Active("/Canvas/Menu"));
    Advance(0.5f);
    Back();
    EXPECT_TRUE(Active("/Canvas/Menu"));
    EXPECT_FALSE(Active("/Canvas/Exit"));

    Menu().MainNext();
    Menu().OpenModes();
    Menu().ModeSelection(1);
    Menu().UpdateSubPanel();
    Advance(0.5f);
    ASSERT_EQ(Menu().currentPanel, "Forest");
    Back();
    EXPECT_TRUE(Active("/Canvas/ModeSelection"));
    EXPECT_FALSE(Active("/Canvas/Forest"));
    // A second press in the same half second acts on the same name: "Forest"
    // again, which hides the already hidden map and shows the mode selection.
    Back();
    EXPECT_TRUE(Active("/Canvas/ModeSelection"));
    EXPECT_FALSE(Active("/Canvas/SnakeSelection"));
    Advance(0.5f);
    Back();
    EXPECT_TRUE(Active("/Canvas/SnakeSelection"));
    EXPECT_TRUE(Active("/SnakeModels"));
    Advance(0.5f);
    Back();
    EXPECT_TRUE(Active("/Canvas/Menu"));
    EXPECT_FALSE(Active("/SnakeModels"));

    ASSERT_TRUE(Click("/Canvas/Menu/SettingsBtn")) << lastWhy;
    Advance(0.5f);
    ASSERT_EQ(Menu().currentPanel, "Settings");
    Back();
    EXPECT_TRUE(Active("/Canvas/Menu"));
    EXPECT_FALSE(Active("/Canvas/Settings"));
}

TEST_F(MenuTest, WithNoPanelShownTheLastNameIsKeptAndLoggedAgain)
{
    LoadMenu();
    Advance(0.5f);
    At("/Canvas/Menu")->SetActive(false);
    log.Clear();
    Advance(0.5f);
    EXPECT_EQ(Menu().currentPanel, "Menu");
    EXPECT_TRUE(log.Contains("CurrentPanel: Menu"));
}

TEST_F(MenuTest, ExitButtonShowsTheConfirmationAfterAThirdOfASecond)
{
    LoadMenu();
    ASSERT_TRUE(Click("/Canvas/Menu/ExitBtn")) << lastWhy;
    Advance(0.25f);
    EXPECT_FALSE(Active("/Canvas/Exit"));
    Advance(0.1f);
    EXPECT_TRUE(Active("/Canvas/Exit"));
    ASSERT_TRUE(Click("/Canvas/Exit/NoBtn")) << lastWhy;
    EXPECT_TRUE(Active("/Canvas/Menu"));
    EXPECT_FALSE(Application::quitRequested());
    Menu().Exit();
    Advance(0.35f);
    ASSERT_TRUE(Click("/Canvas/Exit/YesBtn")) << lastWhy;
    EXPECT_TRUE(Application::quitRequested());
}

TEST_F(MenuTest, LaunchEventOnlyWithinFifteenSecondsOfStartUp)
{
    LoadMenu();
    EXPECT_EQ(events, std::vector<std::string>{"GameLaunched_MenuOnce"});
    // 14.9 s is still inside; the reload starts the menu at that age.
    Advance(14.9f - Time::realtimeSinceStartup);
    SceneManager::LoadScene(0);
    Frame();
    EXPECT_EQ(events.size(), 2u);
    Advance(0.2f);
    SceneManager::LoadScene(0);
    Frame();
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(MenuTest, RewardedAdOfflineShowsTheNoConnectionPanelForTwoSeconds)
{
    LoadMenu();
    Menu().RewardVideoPlay();
    EXPECT_TRUE(Active("/Canvas/NoConnection"));
    Advance(1.95f);
    EXPECT_TRUE(Active("/Canvas/NoConnection"));
    Advance(0.1f);
    EXPECT_FALSE(Active("/Canvas/NoConnection"));
    // An interstitial request offline shows nothing at all.
    Menu().ExitDelay();
    EXPECT_FALSE(Active("/Canvas/AdWait"));
}

TEST_F(MenuTest, PlaySpecialRearmsItselfAfterThreeToSevenSeconds)
{
    LoadMenu();
    // The first one three seconds after start; the snake selection is hidden,
    // so it plays nothing but arms the next within [3, 7] s.
    Advance(3.05f);
    ASSERT_TRUE(Menu().IsInvoking("PlaySpecial"));
    float armed = 0;
    while (Menu().IsInvoking("PlaySpecial") && armed < 8) {
        Menu().CancelInvoke("UpdateCurrentPanelName");
        Frame();
        armed += kStep;
        if (!Menu().IsInvoking("PlaySpecial")) break;
    }
    EXPECT_TRUE(Menu().IsInvoking("PlaySpecial"));
}

TEST_F(MenuTest, LaunchCarriesPositionPlusOneAndAnUnlockedSkinIntoTheLevel)
{
    LoadMenu();
    Wallet().SetCoins(1100);
    Menu().MainNext();
    Menu().SnakeRight();
    Menu().Buy();  // Cobra (600): its skin 1 comes with it, skins 2 and 3 stay locked
    Menu().SkinUpdate(3);
    EXPECT_EQ(Menu().selectedSnakeSkinNo, 1);
    EXPECT_EQ(Menu().selectedSnakeSkin->name, "snake2_skin3");  // shown on the model
    Menu().BuySkin(2);
    EXPECT_EQ(Menu().selectedSnakeSkinNo, 2);
    Menu().OpenModes();
    Menu().ModeSelection(1);
    Menu().UpdateSubPanel();
    Menu().LevelSelection(1);
    Menu().LevelSelection(2);  // a second pick during the launch changes nothing
    EXPECT_TRUE(Active("/Canvas/Loading"));

    const MenuSelections s = CurrentPlayerData::instance->GetSelections();
    EXPECT_EQ(s.snakeNo, 2);
    EXPECT_EQ(s.skinNo, 2);
    EXPECT_EQ(s.skin->name, "snake2_skin2");
    EXPECT_EQ(s.questNo, 1);
    EXPECT_EQ(s.gameMode, "Forest");
    Advance(2.9f);
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex(), 0);
    Advance(0.3f);
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex(), 1);
    EXPECT_EQ(CurrentPlayerData::instance->GetSelections().snakeNo, 2);
}

TEST_F(MenuTest, NoLevelLaunchesWithoutAMode)
{
    LoadMenu();
    Menu().LevelSelection(1);
    EXPECT_FALSE(Active("/Canvas/Loading"));
    EXPECT_TRUE(log.Contains("No mode chosen before the level: nothing is launched"));
}

}  // namespace
}  // namespace sq
