/*
 * Runs the ad services against the simulated ad network inside an Engine and checks which events,
 * threads, focus changes and overlays come out. A typical test adds its handlers, calls LoadAd,
 * steps frames until the answer has arrived, then shows and closes the ad, stepping again before
 * it compares a log of event names. The profile, the offline switches and the overlay are reached
 * through static calls, so the ads of one test share them. Handlers capture locals by reference,
 * so those locals must still exist when the events arrive.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/services/AdNetwork.h"
#include "platform/services/Application.h"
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

// The network fills the test units even at a fill rate of 0, while the real one is subject to that
// rate. The kind of a unit is not checked on loading: several tests load an InterstitialAd with
// the banner unit.
constexpr const char* kTestRewarded = "ca-app-pub-3940256099942544/5224354917";
constexpr const char* kTestBanner = "ca-app-pub-3940256099942544/6300978111";
constexpr const char* kTestAppOpen = "ca-app-pub-3940256099942544/3419835294";
constexpr const char* kRealInterstitial = "ca-app-pub-1234567890123456/1234567890";

// GoogleTest builds a new fixture for each test, so each starts with its own Engine. Ads declared
// in a test body are destroyed before that engine is.
class AdsTest : public ::testing::Test {
protected:
    // Steps simulated time, not real time: 60 frames make one second, so the waits below do not
    // depend on the machine's speed.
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
    // The handlers keep a reference to the log, so declare the log before the ad that writes to
    // it; it is then destroyed after the ad.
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

// The parameter is the profile's eventsOnSdkThread. The order of events must be the same for both
// values; only the thread they arrive on differs.
class RewardedOrderTest : public AdsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RewardedOrderTest, WatchedAdRaisesOpeningRewardClosedAndAnUnloadedOneFailsToShow)
{
    AdNetworkProfile profile;
    profile.eventsOnSdkThread = GetParam();
    AdNetwork::SetProfile(profile);
    std::vector<std::string> log;
    std::vector<std::thread::id> threads;
    WatchedAd watched(log);
    // A second handler on the same event, next to the one that WatchedAd added. It notes the
    // thread, and the size check below shows that closing was raised exactly once.
    watched.ad.OnAdClosed += [&] { threads.push_back(std::this_thread::get_id()); };

    // Showing too early costs a failed-to-show event with code 2 but does not spoil the ad: the
    // same object loads and shows afterwards.
    watched.ad.Show();  // not loaded yet
    Frames(1);
    watched.ad.LoadAd(AdRequest{}.AddKeyword("snake"));
    Frames(60);
    ASSERT_TRUE(watched.ad.IsLoaded());
    watched.ad.Show();
    // The overlay is up as soon as Show returns, before another frame has run.
    EXPECT_TRUE(Screen::overlayShown());
    Frames(2);
    // CloseFullScreenAd stands for an ad watched to its end: it brings the reward although just
    // two frames have passed. SkipFullScreenAd would not, as RewardedAdPaysOnlyOnceWatched checks.
    ASSERT_TRUE(AdNetwork::CloseFullScreenAd());
    EXPECT_FALSE(AdNetwork::CloseFullScreenAd());  // one close is enough
    Frames(1);

    EXPECT_EQ(log, (std::vector<std::string>{"failed-to-show 2", "loaded", "opening", "reward Reward 10",
                                             "closed"}));
    EXPECT_FALSE(Screen::overlayShown());
    // A load is good for one showing, so the ad must be loaded again before the next Show.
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
    // Starts below any real time, so the check on it fails if the callback never ran. The thread
    // check alone would not notice, since a default thread id also differs from mainThread.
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
    // The clock is a sum of float steps, so it may miss 0.25 by a rounding error.
    EXPECT_GE(callbackTime, 0.25 - 1e-6);
    EXPECT_EQ(handOffThread, mainThread);
    EXPECT_EQ(handOffFrame, 15);  // at the start of the frame that reached 0.25 s
    EXPECT_TRUE(MobileAds::initialized());
}

TEST_F(AdsTest, LoadOutcomesFollowTheNetwork)
{
    AdNetworkProfile profile;
    // Refuses loads of units that are not test units, which gives the real interstitial its code
    // 3.
    profile.fillRate = 0;
    AdNetwork::SetProfile(profile);
    // The cases run in order on one network and depend on it: a forced failure lasts for one load,
    // but SetOffline holds until a later case turns it off. The codes are 0 for a forced failure,
    // 1 for a malformed unit, 2 for offline and 3 for no fill.
    struct Case {
        std::string unit;
        // A plain function pointer, so the lambdas in the table cannot capture anything.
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
        // 1.5 s for the answer to arrive. If none does, outcome stays empty and matches no case.
        Frames(90);
        EXPECT_EQ(outcome, c.expected) << c.unit;
    }
}

TEST(AdsDeterminism, SameSeedSameNetwork)
{
    // Builds a fresh engine from the seed and returns the outcomes in order of arrival, such as
    // "L0 F1 ". Comparing two such strings therefore covers the order of the answers as well as
    // which loads were filled.
    auto run = [](uint32_t seed) {
        Engine engine(EngineOptions{"assets", seed});
        AdNetworkProfile profile;
        profile.fillRate = 0.5f;
        AdNetwork::SetProfile(profile);
        std::string outcomes;
        // Keeps the ads alive until their answers arrive, and at fixed addresses while the vector
        // grows.
        std::vector<std::unique_ptr<InterstitialAd>> ads;
        for (int i = 0; i < 12; ++i) {
            auto& ad = ads.emplace_back(std::make_unique<InterstitialAd>(kRealInterstitial));
            ad->OnAdLoaded += [&outcomes, i] { outcomes += "L" + std::to_string(i) + " "; };
            ad->OnAdFailedToLoad +=
                [&outcomes, i](const AdError&) { outcomes += "F" + std::to_string(i) + " "; };
            ad->LoadAd({});
            engine.Frame(1.0f / 60);
        }
        // Two more seconds for the loads that are still under way.
        for (int i = 0; i < 120; ++i)
            engine.Frame(1.0f / 60);
        return outcomes;
    };
    const std::string first = run(7);
    EXPECT_EQ(run(7), first);
    // A run with one kind of outcome would repeat itself even if the seed were ignored, so both
    // kinds must occur.
    EXPECT_NE(first.find('L'), std::string::npos);
    EXPECT_NE(first.find('F'), std::string::npos);
}

TEST_F(AdsTest, BannerAndAppOpenAdsAsTheListShowsThem)
{
    BannerView banner(kTestBanner, AdSize::MediumRectangle(), AdPosition::Top);
    int paid = 0;
    banner.OnPaidEvent += [&](const AdValue&) { ++paid; };
    // Hidden before it loads, so that loading alone cannot count as an impression. The paid event
    // comes in the frame after Show.
    banner.Hide();
    banner.LoadAd({});
    std::unique_ptr<AppOpenAd> appOpen;
    std::vector<std::string> log;
    // The loaded ad is handed over through the callback and has to be moved out to survive it. An
    // ASSERT in here leaves just the lambda, so the test checks appOpen again after the frames.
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
    // Starts as the main thread, so the last check also fails if no notification came.
    std::thread::id thread = mainThread;
    AppStateEventNotifier::Subscribe([&](AppState s) {
        states.push_back(AppStateName(s));
        thread = std::this_thread::get_id();
    });
    // The focus the engine starts with is not reported: the expected list begins with the first
    // change.
    Frames(1);
    engine.input().FeedFocus(false);
    Frames(2);
    engine.input().FeedFocus(true);
    Frames(2);
    EXPECT_EQ(states, (std::vector<std::string>{"Background", "Foreground"}));
    EXPECT_NE(thread, mainThread);
}

// A handler may destroy its own ad while the SDK presents it; the SDK then
// raises nothing more for it and takes its overlay away.
class DestroyWhilePresentingTest : public AdsTest, public ::testing::WithParamInterface<int> {};

TEST_P(DestroyWhilePresentingTest, LeavesNoOverlayAndRaisesNothingMore)
{
    AdNetworkProfile profile;
    profile.eventsOnSdkThread = true;  // the handler runs inside the SDK's present step
    AdNetwork::SetProfile(profile);
    auto ad = std::make_unique<RewardedAd>(kTestRewarded);
    std::vector<std::string> log;
    // Logs before the reset and touches nothing after it, because the reset destroys the ad whose
    // event is being raised.
    auto destroyAt = [&](int step, const char* name) {
        log.push_back(name);
        if (step == GetParam()) ad.reset();
    };
    ad->OnAdOpening += [&] { destroyAt(0, "opening"); };
    ad->OnAdDidRecordImpression += [&] { destroyAt(1, "impression"); };
    ad->OnPaidEvent += [&](const AdValue&) { destroyAt(2, "paid"); };
    // Has no step of its own: a reward raised for a destroyed ad would show up as an extra entry
    // in the log.
    ad->OnUserEarnedReward += [&](const Reward&) { log.push_back("reward"); };
    ad->LoadAd({});
    Frames(30);
    ASSERT_TRUE(ad && ad->IsLoaded());
    ad->Show();
    Frames(60 * 16);  // past the rewarded duration
    const std::vector<std::string> all{"opening", "impression", "paid"};
    // The log must stop at the step that destroyed the ad: parameter 1 leaves "opening" and
    // "impression", without "paid".
    EXPECT_EQ(log, std::vector<std::string>(all.begin(), all.begin() + GetParam() + 1));
    EXPECT_FALSE(Screen::overlayShown());
    EXPECT_TRUE(engine.input().focused());
}

INSTANTIATE_TEST_SUITE_P(Steps, DestroyWhilePresentingTest, ::testing::Values(0, 1, 2),
                         [](const auto& info) {
                             return std::string(info.param == 0 ? "Opening"
                                                : info.param == 1 ? "Impression"
                                                                  : "Paid");
                         });

TEST_F(AdsTest, RewardedAdPaysOnlyOnceWatched)
{
    // The reward is due after 15 s, which is 900 frames. Skipping at frame 840 forfeits it,
    // skipping at frame 902 keeps it, and closing at frame 902 must not pay a second time.
    struct Case {
        const char* what;
        int framesBeforeClosing;
        bool (*close)();
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"skipped at once", 2, &AdNetwork::SkipFullScreenAd, {"opening", "closed"}},
        {"skipped a second before the end", 60 * 14, &AdNetwork::SkipFullScreenAd, {"opening", "closed"}},
        {"skipped after the end", 60 * 15 + 2, &AdNetwork::SkipFullScreenAd,
         {"opening", "reward Reward 10", "closed"}},
        {"closed after the end", 60 * 15 + 2, &AdNetwork::CloseFullScreenAd,
         {"opening", "reward Reward 10", "closed"}},  // paid once only
    };
    for (const Case& c : cases) {
        std::vector<std::string> log;
        WatchedAd watched(log);
        watched.ad.LoadAd({});
        Frames(30);
        // Drops the "loaded" entry, so the expected lists hold just what showing and closing
        // raise.
        log.clear();
        watched.ad.Show();
        Frames(c.framesBeforeClosing);
        ASSERT_TRUE(c.close()) << c.what;
        Frames(1);
        EXPECT_EQ(log, c.expected) << c.what;
    }
}

TEST_F(AdsTest, ReloadingAnAdThatShowsFailsToLoadAndKeepsItOnScreen)
{
    InterstitialAd ad(kTestBanner);
    std::vector<std::string> log;
    ad.OnAdLoaded += [&] { log.push_back("loaded"); };
    ad.OnAdFailedToLoad += [&](const AdError& e) { log.push_back("failed " + std::to_string(e.code)); };
    ad.OnAdClosed += [&] { log.push_back("closed"); };
    ad.LoadAd({});
    Frames(30);
    ad.Show();
    Frames(1);
    // Refused with code 0 while the ad is on screen. The showing goes on undisturbed, and its
    // closed event still reaches the same object.
    ad.LoadAd({});
    Frames(30);
    EXPECT_TRUE(Screen::overlayShown());
    ASSERT_TRUE(AdNetwork::CloseFullScreenAd());
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"loaded", "failed 0", "closed"}));
}

// What the game sees while a full-screen ad covers it: as on a phone, focus
// goes when it opens and comes back when it closes, in the frame the
// opening and closing events arrive; the app-state notifications, which
// follow the window, stay quiet (an app-open ad must not follow every ad).
struct FocusWatcher : Component {
    // Must be set before the focus can change, since the handler writes through it.
    std::vector<std::string>* log = nullptr;
    void OnApplicationFocus(bool focus) override { log->push_back(focus ? "focus" : "no focus"); }
};

TEST_F(AdsTest, FullScreenAdTakesTheFocusWhileItShows)
{
    std::vector<std::string> log;
    GameObject& go = GameObject::Create("Watcher");
    go.AddComponent<FocusWatcher>().log = &log;
    // Writes to the same log as the watcher, so an unwanted "Background" or "Foreground" would
    // break the comparison at the end.
    AppStateEventNotifier::Subscribe([&](AppState s) { log.push_back(AppStateName(s)); });
    InterstitialAd ad(kTestBanner);
    ad.OnAdOpening += [&] { log.push_back("opening"); };
    ad.OnAdClosed += [&] { log.push_back("closed"); };
    ad.LoadAd({});
    Frames(30);
    ad.Show();
    Frames(1);
    EXPECT_FALSE(engine.input().focused());
    Frames(5);
    ASSERT_TRUE(AdNetwork::CloseFullScreenAd());
    Frames(1);
    EXPECT_TRUE(engine.input().focused());
    EXPECT_EQ(log, (std::vector<std::string>{"opening", "no focus", "closed", "focus"}));
}

TEST_F(AdsTest, DeviceReachabilityAndTheAdNetworkAreSeparate)
{
    // Loads a new ad under the current settings; "none" means that no answer came within half a
    // second.
    auto load = [&] {
        std::string outcome = "none";
        InterstitialAd ad(kTestBanner);
        ad.OnAdLoaded += [&] { outcome = "loaded"; };
        ad.OnAdFailedToLoad += [&](const AdError& e) { outcome = "failed " + std::to_string(e.code); };
        ad.LoadAd({});
        Frames(30);
        return outcome;
    };
    // A headless run is online until told otherwise, whatever the machine's network.
    EXPECT_EQ(Application::internetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
    EXPECT_EQ(load(), "loaded");
    Application::SetOffline(true);  // --offline: the ad network follows the device
    EXPECT_TRUE(AdNetwork::offline());
    EXPECT_EQ(load(), "failed 2");
    // A setting made on the ad network itself outranks the device's, which stays unreachable.
    AdNetwork::SetOffline(false);  // `ad offline off` brings the ad network back alone
    EXPECT_EQ(load(), "loaded");
    EXPECT_EQ(Application::internetReachability(), NetworkReachability::NotReachable);
    Application::SetOffline(false);
    AdNetwork::SetOffline(true);
    EXPECT_EQ(load(), "failed 2");
    EXPECT_EQ(Application::internetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
    // Gives up the network's own setting, so it takes the device's state again, which is online by
    // now.
    AdNetwork::FollowDeviceReachability();
    EXPECT_EQ(load(), "loaded");
}

// The overlay an interstitial shows on the 1280x720 screen: a 64-pixel close
// button 16 pixels in from the top right corner, live after 5 s.
TEST_F(AdsTest, InterstitialOverlayClosesFromItsButtonOnceItShows)
{
    InterstitialAd ad(kTestBanner);
    ad.LoadAd({});
    Frames(30);
    ad.Show();
    Frames(120);  // 2 s
    auto o = AdNetwork::overlay();
    ASSERT_TRUE(o);
    // 5 s less the 2 s shown, within a little more than one frame.
    EXPECT_NEAR(o->secondsUntilClose, 3, 0.02f);
    EXPECT_FLOAT_EQ(o->closeX, 1280 - 16 - 64);
    EXPECT_FLOAT_EQ(o->closeY, 720 - 16 - 64);
    // The middle of the button, at (1232, 672), with y counted from the bottom.
    const Vector2 onClose{1280 - 16 - 32, 720 - 16 - 32};
    EXPECT_TRUE(AdNetwork::HandleOverlayPointer(onClose));  // taken, but too early to close
    // The overlay takes presses beside the button too, so the caller can keep them from the game
    // below.
    EXPECT_TRUE(AdNetwork::HandleOverlayPointer({100, 100}));
    Frames(1);
    EXPECT_TRUE(Screen::overlayShown());
    // Together with the 121 frames before, this makes 302, just past the 300 at which the button
    // goes live.
    Frames(181);
    EXPECT_TRUE(AdNetwork::HandleOverlayPointer(onClose));
    Frames(1);
    EXPECT_FALSE(Screen::overlayShown());
    EXPECT_FALSE(AdNetwork::overlay());
    EXPECT_FALSE(AdNetwork::HandleOverlayPointer(onClose));
}

#if SQ_DEVELOPMENT_BUILD
// A handler raised on the SDK's thread that touches the world passes every
// run in which the threads do not happen to meet; the check makes it fail
// every time.
TEST(MainThreadDeathTest, WorldChangesFromTheSdkThreadStopTheDevelopmentBuild)
{
    // The engine raises events on a second thread, and forking a process with several threads is
    // unreliable. This style starts the test program afresh for the child, which runs the
    // statement on its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            Engine engine;
            AdNetworkProfile profile;
            profile.eventsOnSdkThread = true;
            AdNetwork::SetProfile(profile);
            InterstitialAd ad(kTestBanner);
            ad.OnAdLoaded += [] { GameObject::Create("Reward coin"); };
            ad.LoadAd({});
            for (int i = 0; i < 30; ++i)
                engine.Frame(1.0f / 60);
        },
        "GameObject::Create called off the main thread");
}

// The counterpart of the test above: the same handler thread, but the creation is queued and done
// by the main thread during a frame, so the object exists afterwards.
TEST(MainThreadDeathTest, HandedOverWorkRunsOnTheMainThread)
{
    Engine engine;
    AdNetworkProfile profile;
    profile.eventsOnSdkThread = true;
    AdNetwork::SetProfile(profile);
    InterstitialAd ad(kTestBanner);
    ad.OnAdLoaded += [] { MainThreadDispatcher::Enqueue([] { GameObject::Create("Reward coin"); }); };
    ad.LoadAd({});
    for (int i = 0; i < 30; ++i)
        engine.Frame(1.0f / 60);
    EXPECT_NE(GameObject::Find("Reward coin"), nullptr);
}
#endif

}  // namespace
}  // namespace sq
