#include "ads/GoogleAdMobControllerM.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "menu/MenuFixture.h"
#include "platform/services/AdNetwork.h"
#include "platform/services/AdNetworkProfile.h"
#include "platform/services/MainThreadDispatcher.h"
#include "platform/ui/Canvas.h"
#include "gameplay/GameManager.h"
#include "gameplay/GameMenu.h"
#include "gameplay/QuestManager.h"

namespace sq {
namespace {

// The menu online, with the ad controller of the scene; its fields are set
// for the load as a test needs them.
class AdsTest : public MenuTest {
protected:
    void LoadOnline(std::vector<SceneOverride> overrides = {})
    {
        Application::SetOnline(true);
        SceneManager::SetNextLoadOverrides(std::move(overrides));
        LoadMenu();
        Advance(2);  // initialisation, then the loads
    }
    GoogleAdMobControllerM& Ads() { return *GoogleAdMobControllerM::Instance; }
    static int Listed(std::string_view kind)
    {
        int n = 0;
        for (const std::string& line : AdNetwork::List())
            n += line.rfind(kind, 0) == 0;
        return n;
    }
};

TEST_F(AdsTest, DevicesAtTheMemoryThresholdGetNoAdsAndOneMegabyteMoreDoes)
{
    SystemInfo::SetMemoryOverride(1024);
    LoadOnline();
    EXPECT_FALSE(GoogleAdMobControllerM::Instance);
    EXPECT_TRUE(AdNetwork::List().empty());
    // The menu skips its ad calls and still shows its panels.
    Menu().ExitDelay();
    EXPECT_TRUE(Active("/Canvas/AdWait"));
    Advance(1.1f);
    EXPECT_FALSE(Active("/Canvas/AdWait"));

    SystemInfo::SetMemoryOverride(1025);
    SceneManager::LoadScene(0);
    Advance(2);
    ASSERT_TRUE(GoogleAdMobControllerM::Instance);
    EXPECT_EQ(Listed("banner"), 2);
    EXPECT_EQ(Listed("interstitial"), 1);
    EXPECT_EQ(Listed("rewarded"), 1);
    // Test units in ad test mode; both banners share one unit; none visible.
    EXPECT_EQ(Ads().currentIds.RewardedId, "ca-app-pub-3940256099942544/5224354917");
    EXPECT_EQ(Ads().bannerView()->adUnitId(), Ads().recBannerView()->adUnitId());
    for (const std::string& line : AdNetwork::List())
        EXPECT_EQ(line.find(" shown"), std::string::npos) << line;
}

TEST_F(AdsTest, TheFirstControllerOutlivesTheMenuAndALaterCopyDestroysItself)
{
    SystemInfo::SetMemoryOverride(4096);
    LoadOnline();
    GoogleAdMobControllerM* first = &Ads();
    SceneManager::LoadScene(0);
    Frame(2);
    EXPECT_EQ(GoogleAdMobControllerM::Instance.get(), first);
    EXPECT_EQ(GameObject::FindObjectsOfType<GoogleAdMobControllerM>(true).size(), 1u);
    EXPECT_EQ(Listed("rewarded"), 1);
}

TEST_F(AdsTest, InterstitialBeforeItHasLoadedDoesNothing)
{
    SystemInfo::SetMemoryOverride(4096);
    Application::SetOnline(true);
    LoadMenu();
    Frame();
    ASSERT_TRUE(GoogleAdMobControllerM::Instance);
    Ads().ShowInterstitialAd();
    Ads().ShowRewardedAd();
    EXPECT_FALSE(AdNetwork::overlay());
}

TEST_F(AdsTest, DummyRewardedAdPaysFiftyAfterOneRealSecondAndClosesToTimeOne)
{
    SystemInfo::SetMemoryOverride(4096);
    LoadOnline();
    ASSERT_TRUE(Ads().TestAds);
    Menu().RewardVideoPlay();
    EXPECT_EQ(Time::timeScale, 0);
    EXPECT_TRUE(Ads().givingReward);
    ASSERT_TRUE(Ads().dummyRewardedAd);
    EXPECT_FALSE(Ads().dummyRewardedAd->transform().Find("Close")->gameObject().activeSelf());
    Menu().RewardVideoPlay();  // no second overlay while counting
    EXPECT_EQ(GameObject::FindObjectsOfType<Canvas>().size(), 4u);
    Advance(0.95f);
    EXPECT_EQ(Wallet().getCoins(), 100);
    Advance(0.1f);
    EXPECT_EQ(Wallet().getCoins(), 150);
    EXPECT_EQ(PlayerPrefs::GetInt("Coins"), 150);
    EXPECT_EQ(TextAt("/Canvas/Menu/CoinBadge/Amount"), "150");
    EXPECT_FALSE(Ads().givingReward);
    EXPECT_EQ(Time::timeScale, 0);
    GameObject& overlay = *Ads().dummyRewardedAd;
    EXPECT_EQ(overlay.transform().Find("rewardRemainingTime")->gameObject().GetComponent<Text>()->text,
              "Reward Granted");
    std::string why;
    ASSERT_TRUE(EventSystem::Click(overlay.transform().Find("Close")->gameObject(), &why)) << why;
    Frame();
    EXPECT_EQ(Time::timeScale, 1);
    EXPECT_FALSE(Ads().dummyRewardedAd);
    EXPECT_TRUE(log.Contains("Giving Coins to player in Main Menu"));
    // The real rewarded ad stays loaded with the test unit, never shown.
    EXPECT_EQ(Listed("rewarded"), 1);
    EXPECT_FALSE(AdNetwork::overlay());
}

TEST_F(AdsTest, ARealRewardedAdPaysOnceWhateverTheSdkReportsAndIsReplaced)
{
    SystemInfo::SetMemoryOverride(4096);
    LoadOnline();
    // Loaded with the test units, then shown as a real rewarded ad.
    Ads().TestAds = false;
    ASSERT_TRUE(Ads().rewardedAd() && Ads().rewardedAd()->IsLoaded());
    RewardedAd* shown = Ads().rewardedAd();
    Menu().RewardVideoPlay();
    ASSERT_TRUE(AdNetwork::overlay());
    // An SDK that reports the reward twice for one showing.
    shown->OnUserEarnedReward.Raise(Reward{"coins", 1});
    shown->OnUserEarnedReward.Raise(Reward{"coins", 1});
    EXPECT_EQ(Wallet().getCoins(), 150);
    ASSERT_TRUE(AdNetwork::CloseFullScreenAd());
    Advance(1);
    EXPECT_EQ(Wallet().getCoins(), 150);
    EXPECT_EQ(Listed("rewarded"), 1);  // the shown one is gone, a new one loads
}

TEST_F(AdsTest, EventsRaisedOnTheSdkThreadReachTheGameOnTheMainThread)
{
    AdNetworkProfile profile = AdNetwork::profile();
    profile.eventsOnSdkThread = true;
    AdNetwork::SetProfile(profile);
    SystemInfo::SetMemoryOverride(4096);
    std::vector<bool> onMain;
    LoadOnline();
    // Loaded with the test units, then shown as a real rewarded ad.
    Ads().TestAds = false;
    Ads().OnAdClosedEvent.AddListener([&onMain] { onMain.push_back(MainThreadDispatcher::OnMainThread()); });
    ASSERT_TRUE(Ads().rewardedAd() && Ads().rewardedAd()->IsLoaded());
    Menu().RewardVideoPlay();
    ASSERT_TRUE(AdNetwork::CloseFullScreenAd());
    Advance(1);
    EXPECT_EQ(Wallet().getCoins(), 150);
    EXPECT_EQ(onMain, std::vector<bool>{true});
    EXPECT_EQ(Listed("rewarded"), 1);
}

}  // namespace
}  // namespace sq

namespace sq {
namespace {

// From the menu into a level that is lost: the rewarded ad's reward is the
// second chance, and play goes on once the ad is closed.
TEST_F(AdsTest, ARewardInALevelIsItsSecondChanceAndPlayResumesWhenTheAdCloses)
{
    SystemInfo::SetMemoryOverride(4096);
    LoadOnline();
    Menu().MainNext();
    Menu().OpenModes();
    Menu().ModeSelection(1);
    Menu().UpdateSubPanel();
    Menu().LevelSelection(2);
    Advance(3.2f);
    ASSERT_EQ(SceneManager::GetActiveScene().buildIndex(), 1);
    ASSERT_TRUE(GoogleAdMobControllerM::Instance);
    EXPECT_FALSE(MenuSnake::instance);
    // The launch's interstitial covers the level until the player closes it.
    auto closeInterstitial = [this] {
        if (!AdNetwork::overlay()) return;
        AdNetwork::CloseFullScreenAd();
        Advance(0.2f);
    };
    closeInterstitial();
    ASSERT_TRUE(Click("/Canvas/InstructionsPanel/PlayBtn")) << lastWhy;
    Advance(QuestManager::instance->getCurrentLevelTime() + 3);
    ASSERT_TRUE(Active("/Canvas/FailPanel"));
    closeInterstitial();
    const int coins = Wallet().getCoins();
    ASSERT_TRUE(Click("/Canvas/FailPanel/RespawnBtn")) << lastWhy;
    Frame();
    ASSERT_TRUE(Ads().dummyRewardedAd);
    EXPECT_EQ(Time::timeScale, 0);
    Advance(1.1f);
    EXPECT_TRUE(log.Contains("RespawningPlayer"));
    EXPECT_FALSE(GameManager::instance->secondChance);
    EXPECT_EQ(Wallet().getCoins(), coins);  // no coins in a level
    std::string why;
    ASSERT_TRUE(EventSystem::Click(Ads().dummyRewardedAd->transform().Find("Close")->gameObject(), &why)) << why;
    Frame(2);
    EXPECT_EQ(Time::timeScale, 1);
    EXPECT_FALSE(GameManager::instance->isPaused());
    EXPECT_FALSE(Active("/Canvas/FailPanel"));
}

}  // namespace
}  // namespace sq

namespace sq {
namespace {

TEST_F(AdsTest, AnInterstitialClosedInAPausedLevelLeavesItPaused)
{
    SystemInfo::SetMemoryOverride(4096);
    LoadOnline();
    Menu().MainNext();
    Menu().OpenModes();
    Menu().ModeSelection(1);
    Menu().UpdateSubPanel();
    Menu().LevelSelection(3);
    Advance(3.2f);
    ASSERT_EQ(SceneManager::GetActiveScene().buildIndex(), 1);
    if (AdNetwork::overlay()) AdNetwork::CloseFullScreenAd();
    Advance(1.5f);  // the closed interstitial is replaced and loads again
    ASSERT_TRUE(Click("/Canvas/InstructionsPanel/PlayBtn")) << lastWhy;
    Frame();

    // Not paused: the close changes no time scale.
    ASSERT_TRUE(Ads().interstitialAd() && Ads().interstitialAd()->IsLoaded());
    Ads().ShowInterstitialAd();
    Frame();
    ASSERT_TRUE(AdNetwork::CloseFullScreenAd());
    Frame(3);
    EXPECT_EQ(Time::timeScale, 1);

    Advance(1.5f);
    GameManager::instance->getGameMenu()->PauseGame();
    ASSERT_TRUE(Ads().interstitialAd() && Ads().interstitialAd()->IsLoaded());
    Ads().ShowInterstitialAd();
    Frame();
    Time::timeScale = 1;  // as an SDK that hands the game back running would
    ASSERT_TRUE(AdNetwork::CloseFullScreenAd());
    Frame(3);
    EXPECT_EQ(Time::timeScale, 0);
    EXPECT_TRUE(GameManager::instance->isPaused());
}

}  // namespace
}  // namespace sq
