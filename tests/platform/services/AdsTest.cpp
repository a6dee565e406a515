#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/services/AdNetwork.h"
#include "platform/services/AppOpenAd.h"
#include "platform/services/AppStateEventNotifier.h"
#include "platform/services/BannerView.h"
#include "platform/services/InterstitialAd.h"
#include "platform/services/MainThreadDispatcher.h"
#include "platform/services/MobileAds.h"
#include "platform/services/RewardedAd.h"
#include "platform/services/Screen.h"

namespace sq {
namespace {

constexpr const char* kTestRewarded = "ca-app-pub-3940256099942544/5224354917";
constexpr const char* kTestBanner = "ca-app-pub-3940256099942544/6300978111";
constexpr const char* kTestAppOpen = "ca-app-pub-3940256099942544/3419835294";
constexpr const char* kRealInterstitial = "ca-app-pub-1234567890123456/1234567890";

class AdsTest : public ::testing::Test {
protected:
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            engine.Frame(1.0f / 60);
    }
    Engine engine;
    const std::thread::id mainThread = std::this_thread::get_id();
};

// A rewarded ad, its events written down as they arrive, wherever the
// network profile has them raised.
struct WatchedAd {
    explicit WatchedAd(std::vector<std::string>& log) : ad(kTestRewarded)
    {
        ad.OnAdLoaded += [&log] { log.push_back("loaded"); };
        ad.OnAdOpening += [&log] { log.push_back("opening"); };
        ad.OnUserEarnedReward += [&log](const Reward& r) {
            log.push_back("reward " + r.type + " " + std::to_string(int(r.amount)));
        };
        ad.OnAdClosed += [&log] { log.push_back("closed"); };
        ad.OnAdFailedToShow +=
            [&log](const AdError& e) { log.push_back("failed-to-show " + std::to_string(e.code)); };
    }
    RewardedAd ad;
};

class RewardedOrderTest : public AdsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RewardedOrderTest, WatchedAdRaisesOpeningRewardClosedAndAnUnloadedOneFailsToShow)
{
    AdNetworkProfile profile;
    profile.eventsOnSdkThread = GetParam();
    AdNetwork::SetProfile(profile);
    std::vector<std::string> log;
    std::vector<std::thread::id> threads;
    WatchedAd watched(log);
    watched.ad.OnAdClosed += [&] { threads.push_back(std::this_thread::get_id()); };

    watched.ad.Show();  // not loaded yet
    Frames(1);
    watched.ad.LoadAd(AdRequest{}.AddKeyword("snake"));
    Frames(60);
    ASSERT_TRUE(watched.ad.IsLoaded());
    watched.ad.Show();
    EXPECT_TRUE(Screen::overlayShown());
    Frames(2);
    ASSERT_TRUE(AdNetwork::CloseFullScreenAd());
    EXPECT_FALSE(AdNetwork::CloseFullScreenAd());  // one close is enough
    Frames(1);

    EXPECT_EQ(log, (std::vector<std::string>{"failed-to-show 2", "loaded", "opening", "reward Reward 10",
                                             "closed"}));
    EXPECT_FALSE(Screen::overlayShown());
    EXPECT_FALSE(watched.ad.IsLoaded());
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_EQ(threads[0] != mainThread, GetParam());
}

INSTANTIATE_TEST_SUITE_P(EventThreads, RewardedOrderTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "OnSdkThread" : "OnMainThread"; });

TEST_F(AdsTest, InitialisationCallbackReachesTheGameOnlyThroughTheHandOff)
{
    std::thread::id callbackThread, handOffThread;
    int handOffFrame = 0;
    double callbackTime = -1;
    MobileAds::Initialize([&](const InitializationStatus&) {
        callbackThread = std::this_thread::get_id();
        callbackTime = engine.realTime();
        MainThreadDispatcher::Enqueue([&] {
            handOffThread = std::this_thread::get_id();
            handOffFrame = Time::frameCount;
        });
    });
    Frames(14);  // 0.233 s: the SDK's latency of 0.25 s has not passed
    EXPECT_EQ(handOffFrame, 0);
    Frames(2);
    EXPECT_NE(callbackThread, mainThread);
    EXPECT_GE(callbackTime, 0.25 - 1e-6);
    EXPECT_EQ(handOffThread, mainThread);
    EXPECT_EQ(handOffFrame, 15);  // at the start of the frame that reached 0.25 s
    EXPECT_TRUE(MobileAds::initialized());
}

TEST_F(AdsTest, LoadOutcomesFollowTheNetwork)
{
    AdNetworkProfile profile;
    profile.fillRate = 0;
    AdNetwork::SetProfile(profile);
    struct Case {
        std::string unit;
        void (*before)();
        std::string expected;
    };
    const std::vector<Case> cases = {
        {kTestBanner, [] {}, "loaded"},
        {kTestBanner, [] { AdNetwork::FailNextLoad(AdKind::Interstitial); }, "failed 0"},
        {kTestBanner, [] {}, "loaded"},  // a forced failure is spent
        {kTestBanner, [] { AdNetwork::SetOffline(true); }, "failed 2"},
        {kRealInterstitial, [] { AdNetwork::SetOffline(false); }, "failed 3"},  // fill rate 0
        {"not-an-ad-unit", [] {}, "failed 1"},
    };
    for (const Case& c : cases) {
        c.before();
        std::string outcome;
        InterstitialAd ad(c.unit);
        ad.OnAdLoaded += [&] { outcome = "loaded"; };
        ad.OnAdFailedToLoad += [&](const AdError& e) { outcome = "failed " + std::to_string(e.code); };
        ad.LoadAd({});
        Frames(90);
        EXPECT_EQ(outcome, c.expected) << c.unit;
    }
}

TEST(AdsDeterminism, SameSeedSameNetwork)
{
    auto run = [](uint32_t seed) {
        Engine engine(EngineOptions{"assets", seed});
        AdNetworkProfile profile;
        profile.fillRate = 0.5f;
        AdNetwork::SetProfile(profile);
        std::string outcomes;
        std::vector<std::unique_ptr<InterstitialAd>> ads;
        for (int i = 0; i < 12; ++i) {
            auto& ad = ads.emplace_back(std::make_unique<InterstitialAd>(kRealInterstitial));
            ad->OnAdLoaded += [&outcomes, i] { outcomes += "L" + std::to_string(i) + " "; };
            ad->OnAdFailedToLoad +=
                [&outcomes, i](const AdError&) { outcomes += "F" + std::to_string(i) + " "; };
            ad->LoadAd({});
            engine.Frame(1.0f / 60);
        }
        for (int i = 0; i < 120; ++i)
            engine.Frame(1.0f / 60);
        return outcomes;
    };
    const std::string first = run(7);
    EXPECT_EQ(run(7), first);
    EXPECT_NE(first.find('L'), std::string::npos);
    EXPECT_NE(first.find('F'), std::string::npos);
}

TEST_F(AdsTest, BannerAndAppOpenAdsAsTheListShowsThem)
{
    BannerView banner(kTestBanner, AdSize::MediumRectangle(), AdPosition::Top);
    int paid = 0;
    banner.OnPaidEvent += [&](const AdValue&) { ++paid; };
    banner.Hide();
    banner.LoadAd({});
    std::unique_ptr<AppOpenAd> appOpen;
    std::vector<std::string> log;
    AppOpenAd::LoadAd(kTestAppOpen, ScreenOrientation::LandscapeLeft, {},
                      [&](std::unique_ptr<AppOpenAd> ad, const AdError* error) {
                          ASSERT_EQ(error, nullptr);
                          appOpen = std::move(ad);
                          appOpen->OnAdDidPresentFullScreenContent += [&] { log.push_back("presented"); };
                          appOpen->OnAdDidDismissFullScreenContent += [&] { log.push_back("dismissed"); };
                      });
    Frames(30);
    EXPECT_EQ(paid, 0);  // hidden banners earn nothing
    ASSERT_TRUE(appOpen);
    appOpen->Show();
    banner.Show();
    Frames(1);
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(AdNetwork::List(),
              (std::vector<std::string>{"banner " + std::string(kTestBanner) + " 300x250 Top loaded shown",
                                        "appopen " + std::string(kTestAppOpen) + " showing"}));
    ASSERT_TRUE(AdNetwork::CloseFullScreenAd());
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"presented", "dismissed"}));
}

TEST_F(AdsTest, FocusChangesArriveAsAppStateNotificationsFromTheSdkThread)
{
    std::vector<std::string> states;
    std::thread::id thread = mainThread;
    AppStateEventNotifier::Subscribe([&](AppState s) {
        states.push_back(AppStateName(s));
        thread = std::this_thread::get_id();
    });
    Frames(1);
    engine.input().FeedFocus(false);
    Frames(2);
    engine.input().FeedFocus(true);
    Frames(2);
    EXPECT_EQ(states, (std::vector<std::string>{"Background", "Foreground"}));
    EXPECT_NE(thread, mainThread);
}

}  // namespace
}  // namespace sq
