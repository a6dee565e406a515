#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ads/AdsIds.h"
#include "platform/core/Component.h"
#include "platform/core/Coroutine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/reflect/TypeInfo.h"
#include "platform/services/AdPosition.h"
#include "platform/services/AppOpenAd.h"
#include "platform/services/AppState.h"
#include "platform/services/BannerView.h"
#include "platform/services/InterstitialAd.h"
#include "platform/services/AdRequest.h"
#include "platform/services/RewardedAd.h"
#include "platform/ui/Button.h"
#include "platform/ui/UIEvent.h"

namespace sq {

// The one component through which the game uses the ad SDK. It keeps one ad
// of each kind loaded, survives scene changes, pays what rewarded ads grant
// and keeps a paused level paused after an interstitial. Callers reach it
// through Instance and skip their ad calls while Instance is empty.
class GoogleAdMobControllerM : public Component {
public:
    // The registered controller; empty on devices that get no ads.
    static inline Ref<GoogleAdMobControllerM> Instance;

    // The app's own ad application identifier, used in ad test mode.
    static constexpr const char* kTestAppId = "ca-app-pub-3940256099942544~3347511713";
    // The one keyword every ad request carries.
    static constexpr const char* kRequestKeyword = "snake-game";
    // How long a loaded app-open ad may be shown (seconds).
    static constexpr float APPOPEN_TIMEOUT = 4 * 60 * 60;

    AdsIds AndroidIds;
    AdsIds currentIds;
    AdPosition BannerAdPosition = AdPosition::Bottom;
    AdPosition RecBannerAdPosition = AdPosition::TopLeft;
    bool TestAds = false;
    bool ShowBannerFromGameLaunching = false;
    bool IsAppOpenAd = false;
    int32_t RamRangeToRestrictAds = 1024;  // megabytes
    Ref<GameObject> DummyRewardedAd;
    // Real seconds since start-up after which the loaded app-open ad is no longer shown.
    float appOpenExpireTime = 0;
    bool isShowingAppOpenAd = false;

    UIEvent<> OnAdLoadedEvent;
    UIEvent<> OnAdFailedToLoadEvent;
    UIEvent<> OnAdOpeningEvent;
    UIEvent<> OnAdFailedToShowEvent;
    UIEvent<> OnUserEarnedRewardEvent;
    UIEvent<> OnAdClosedEvent;

    bool givingReward = false;
    Ref<GameObject> dummyRewardedAd;
    Ref<Button> closeButton;

    static void Reflect(Reflector& r);

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

    void RequestBannerAd();
    void ShowBanner();
    void HideBanner();
    void DestroyBannerAd();
    void RequestRectBannerAd();
    void ShowRectBanner();
    void HideRectBanner();
    void RequestAndLoadInterstitialAd();
    void ShowInterstitialAd();
    void DestroyInterstitialAd();
    void RequestAndLoadRewardedAd();
    void ShowRewardedAd();
    bool IsAppOpenAdAvailable() const;
    void OnAppStateChanged(AppState state);
    void RequestAndLoadAppOpenAd();
    void ShowAppOpenAd();
    void OpenAdInspector();
    void PrintStatus(const std::string& message);

    // Rewards and ad pauses.
    void GrantRewards();
    void ButtonClicked();
    Coroutine RestoreTimeScale(bool toOne);
    Coroutine ShowTestingRewardedTestAd();

    // The SDK's ad objects, for what the game shows (the menu hides the rectangle banner).
    BannerView* bannerView() const { return bannerView_.get(); }
    BannerView* recBannerView() const { return recBannerView_.get(); }
    InterstitialAd* interstitialAd() const { return interstitialAd_.get(); }
    RewardedAd* rewardedAd() const { return rewardedAd_.get(); }
    AppOpenAd* appOpenAd() const { return appOpenAd_.get(); }

private:
    // What SDK callbacks hold of the controller: it is written and read only
    // on the main thread, so a callback that arrives after the controller is
    // gone finds it empty and does nothing.
    struct Life {
        GoogleAdMobControllerM* self = nullptr;
    };

    bool LowMemory() const;
    // Wraps `work` so that it runs on the main thread whatever thread the SDK
    // raises the event on, and not at all once the controller is gone.
    std::function<void()> OnMain(void (GoogleAdMobControllerM::*work)());
    static void Post(const std::shared_ptr<Life>& life, std::function<void(GoogleAdMobControllerM&)> work);
    void ChooseIdsAndRequest(const AdsIds& ids);
    void SubscribeBanner(BannerView& view);
    void OnInterstitialClosed();
    void OnRewardedClosed();
    void OnUserEarnedReward();
    void OnAppOpenLoaded(std::shared_ptr<std::unique_ptr<AppOpenAd>> ad);
    void ForgetAppOpenAd();
    void ResumeAfterSecondChance();
    void FireLoaded();
    void FireFailedToLoad();
    void FireOpening();
    void FireClosed();
    void FireFailedToShow();
    static AdRequest NewRequest();

    std::unique_ptr<BannerView> bannerView_;
    std::unique_ptr<BannerView> recBannerView_;
    std::unique_ptr<InterstitialAd> interstitialAd_;
    std::unique_ptr<RewardedAd> rewardedAd_;
    std::unique_ptr<AppOpenAd> appOpenAd_;
    std::shared_ptr<Life> life_;
    int appStateHandle_ = 0;
    bool initialising_ = false;
    // The shown rewarded ad has paid its reward; an SDK that reports the
    // reward twice for one showing must not pay twice.
    bool rewardPaid_ = true;
    // The reward of the shown rewarded ad went to a second chance: play
    // resumes when that ad closes.
    bool resumeOnClose_ = false;
};

}  // namespace sq
