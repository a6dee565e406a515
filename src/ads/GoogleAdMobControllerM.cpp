/*
 * Keeps ads requested from the SDK, shows them on demand and pays the player for rewarded ones.
 * Awake registers the controller, OnEnable starts the SDK, and the SDK's answer sets currentIds
 * before the first requests go out. SDK events return through OnMain and Post, which bring them to
 * the main thread and drop them once the shared Life is empty. A closed interstitial or rewarded
 * ad is replaced by a fresh request. GrantRewards pays coins in the menu or a second chance in a
 * level, and rewardPaid_ and resumeOnClose_ carry the state of one showing up to its close.
 */
#include "ads/GoogleAdMobControllerM.h"

#include <utility>

#include "gameplay/GameManager.h"
#include "gameplay/GameMenu.h"
#include "menu/MenuSnake.h"
#include "platform/core/Debug.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/services/AdRequest.h"
#include "platform/services/AdSize.h"
#include "platform/services/AppStateEventNotifier.h"
#include "platform/services/Application.h"
#include "platform/services/MainThreadDispatcher.h"
#include "platform/services/MobileAds.h"
#include "platform/services/SystemInfo.h"
#include "platform/ui/Text.h"
#include "records/Coins.h"

namespace sq {

namespace {

// Paid by GrantRewards whatever amount the SDK's Reward states, since that argument is dropped at
// the subscription.
constexpr int kMenuReward = 50;  // coins a rewarded ad pays in the menu

// The SDK's published test ad units.
AdsIds TestIds()
{
    AdsIds ids;
    ids.AppId = GoogleAdMobControllerM::kTestAppId;
    ids.BannerId = "ca-app-pub-3940256099942544/6300978111";
    ids.InterstitialId = "ca-app-pub-3940256099942544/1033173712";
    ids.RewardedId = "ca-app-pub-3940256099942544/5224354917";
    ids.AppOpenId = "ca-app-pub-3940256099942544/3419835294";
    return ids;
}

// The first object named `name` in the tree under `root`, active or not.
GameObject* FindInTree(GameObject& root, std::string_view name)
{
    // The root itself counts, and a child's whole subtree is searched before its next sibling. If
    // two objects share the name, the one met first in that order wins.
    if (root.name == name) return &root;
    Transform& t = root.transform();
    for (int i = 0; i < t.childCount(); ++i) {
        if (GameObject* found = FindInTree(t.GetChild(i).gameObject(), name)) return found;
    }
    return nullptr;
}

}  // namespace

// The limit itself counts as low: with the default of 1024, a device reporting 1024 MB gets no ads
// and one reporting 1025 MB does.
bool GoogleAdMobControllerM::LowMemory() const
{
    return SystemInfo::systemMemorySize() <= RamRangeToRestrictAds;
}

// On a low-memory device this returns before Instance is set, which is how callers learn that
// there are no ads. A second controller, for example from a scene loaded again, destroys its own
// object and leaves the first one registered. In both cases life_ stays null.
void GoogleAdMobControllerM::Awake()
{
    if (LowMemory()) return;
    if (Instance && Instance.get() != this) {
        Destroy(gameObject());
        return;
    }
    Instance = this;
    DontDestroyOnLoad(gameObject());
    // Created once per registered controller. The callbacks share ownership of it, so it outlives
    // the controller for as long as one of them is pending.
    life_ = std::make_shared<Life>();
    life_->self = this;
}

void GoogleAdMobControllerM::OnEnable()
{
    // Only the registered controller talks to the SDK, and only once.
    if (LowMemory() || Instance.get() != this || initialising_) return;
    // Never set back to false, so disabling and enabling the component again does not start the
    // SDK or subscribe a second time.
    initialising_ = true;
    // The choice between test and real units is made here and copied into the callback. Changing
    // TestAds later does not change the units already in use, though ShowRewardedAd reads the flag
    // again on each call.
    const AdsIds ids = TestAds ? TestIds() : AndroidIds;
    std::shared_ptr<Life> life = life_;
    MobileAds::Initialize([life, ids](const InitializationStatus&) {
        // Always the next frame, even when the SDK answers on the main thread.
        MainThreadDispatcher::Enqueue([life, ids] {
            if (life->self) life->self->ChooseIdsAndRequest(ids);
        });
    });
    // The app can come to the foreground before an app-open ad has arrived; ShowAppOpenAd then
    // finds none available and does nothing.
    if (IsAppOpenAd) {
        appStateHandle_ = AppStateEventNotifier::Subscribe([life](AppState state) {
            MainThreadDispatcher::Enqueue([life, state] {
                if (life->self) life->self->OnAppStateChanged(state);
            });
        });
    }
}

void GoogleAdMobControllerM::OnDestroy()
{
    // A duplicate destroyed by Awake also passes through here, and it must not unregister the
    // controller that is still in use.
    if (Instance.get() == this) Instance = nullptr;
    // From here on, callbacks already queued or still held by the SDK find no controller and do
    // nothing. The pointer is null on a controller that Awake turned away.
    if (life_) life_->self = nullptr;
    // A handle of 0 means that no subscription was made.
    if (appStateHandle_ != 0) AppStateEventNotifier::Unsubscribe(appStateHandle_);
    appStateHandle_ = 0;
}

void GoogleAdMobControllerM::ChooseIdsAndRequest(const AdsIds& ids)
{
    // Set before the requests below, because each of them reads its unit identifier from
    // currentIds.
    currentIds = ids;
    RequestBannerAd();
    RequestRectBannerAd();
    RequestAndLoadInterstitialAd();
    RequestAndLoadRewardedAd();
    if (IsAppOpenAd) RequestAndLoadAppOpenAd();
}

// On the main thread the work runs before Post returns; from another thread it waits in the
// dispatcher's queue. Either way life->self is read on the main thread, the same thread on which
// OnDestroy clears it, so no lock is needed.
void GoogleAdMobControllerM::Post(const std::shared_ptr<Life>& life,
                                  std::function<void(GoogleAdMobControllerM&)> work)
{
    if (MainThreadDispatcher::OnMainThread()) {
        if (life->self) work(*life->self);
        return;
    }
    MainThreadDispatcher::Enqueue([life, work = std::move(work)] {
        if (life->self) work(*life->self);
    });
}

std::function<void()> GoogleAdMobControllerM::OnMain(void (GoogleAdMobControllerM::*work)())
{
    // The function captures life_ and not `this`, because the SDK may keep it longer than the
    // controller exists.
    return [life = life_, work] { Post(life, [work](GoogleAdMobControllerM& c) { (c.*work)(); }); };
}

AdRequest GoogleAdMobControllerM::NewRequest()
{
    AdRequest request;
    request.AddKeyword(kRequestKeyword);
    return request;
}

// The Fire methods take no arguments so that OnMain can accept them as plain member pointers. Each
// one forwards to the matching public event.
void GoogleAdMobControllerM::FireLoaded()
{
    OnAdLoadedEvent.InvokeFrom(this);
}
void GoogleAdMobControllerM::FireFailedToLoad()
{
    OnAdFailedToLoadEvent.InvokeFrom(this);
}
void GoogleAdMobControllerM::FireOpening()
{
    OnAdOpeningEvent.InvokeFrom(this);
}
void GoogleAdMobControllerM::FireClosed()
{
    OnAdClosedEvent.InvokeFrom(this);
}
void GoogleAdMobControllerM::FireFailedToShow()
{
    OnAdFailedToShowEvent.InvokeFrom(this);
}

// Both banners use these handlers, so a listener to the public events cannot tell which of the two
// raised one.
void GoogleAdMobControllerM::SubscribeBanner(BannerView& view)
{
    view.OnAdLoaded += OnMain(&GoogleAdMobControllerM::FireLoaded);
    // OnMain yields a function without parameters, so a small lambda takes the SDK's error
    // argument and drops it. The same adapter is used for the other events that carry an argument.
    view.OnAdFailedToLoad += [f = OnMain(&GoogleAdMobControllerM::FireFailedToLoad)](const AdError&) { f(); };
    view.OnAdOpening += OnMain(&GoogleAdMobControllerM::FireOpening);
    view.OnAdClosed += OnMain(&GoogleAdMobControllerM::FireClosed);
}

// Handlers are attached before LoadAd so that a result reported during the call is not missed. The
// view is hidden afterwards unless the banner is meant to be visible from launch; ShowBanner
// reveals it later.
void GoogleAdMobControllerM::RequestBannerAd()
{
    DestroyBannerAd();
    bannerView_ = std::make_unique<BannerView>(currentIds.BannerId, AdSize::Banner(), BannerAdPosition);
    SubscribeBanner(*bannerView_);
    bannerView_->LoadAd(NewRequest());
    if (!ShowBannerFromGameLaunching) bannerView_->Hide();
}

void GoogleAdMobControllerM::ShowBanner()
{
    if (bannerView_) bannerView_->Show();
}

void GoogleAdMobControllerM::HideBanner()
{
    if (bannerView_) bannerView_->Hide();
}

void GoogleAdMobControllerM::DestroyBannerAd()
{
    if (!bannerView_) return;
    bannerView_->Destroy();
    bannerView_.reset();
}

// Uses the same unit identifier as the standard banner but a different size and position. It
// starts hidden whatever ShowBannerFromGameLaunching says, until ShowRectBanner is called.
void GoogleAdMobControllerM::RequestRectBannerAd()
{
    if (recBannerView_) {
        recBannerView_->Destroy();
        recBannerView_.reset();
    }
    recBannerView_ =
        std::make_unique<BannerView>(currentIds.BannerId, AdSize::MediumRectangle(), RecBannerAdPosition);
    SubscribeBanner(*recBannerView_);
    recBannerView_->LoadAd(NewRequest());
    recBannerView_->Hide();
}

void GoogleAdMobControllerM::ShowRectBanner()
{
    if (recBannerView_) recBannerView_->Show();
}

void GoogleAdMobControllerM::HideRectBanner()
{
    if (recBannerView_) recBannerView_->Hide();
}

// Any interstitial still held is destroyed first, so at most one exists. Closing it leads to
// OnInterstitialClosed, which calls this again for the next one.
void GoogleAdMobControllerM::RequestAndLoadInterstitialAd()
{
    DestroyInterstitialAd();
    interstitialAd_ = std::make_unique<InterstitialAd>(currentIds.InterstitialId);
    InterstitialAd& ad = *interstitialAd_;
    ad.OnAdLoaded += OnMain(&GoogleAdMobControllerM::FireLoaded);
    ad.OnAdFailedToLoad += [f = OnMain(&GoogleAdMobControllerM::FireFailedToLoad)](const AdError&) { f(); };
    ad.OnAdOpening += OnMain(&GoogleAdMobControllerM::FireOpening);
    ad.OnAdClosed += OnMain(&GoogleAdMobControllerM::OnInterstitialClosed);
    ad.LoadAd(NewRequest());
}

// Does nothing when no ad is ready, and raises no event in that case, so a caller must not wait
// for OnAdClosedEvent after calling it.
void GoogleAdMobControllerM::ShowInterstitialAd()
{
    if (interstitialAd_ && interstitialAd_->IsLoaded()) interstitialAd_->Show();
}

void GoogleAdMobControllerM::DestroyInterstitialAd()
{
    if (!interstitialAd_) return;
    interstitialAd_->Destroy();
    interstitialAd_.reset();
}

void GoogleAdMobControllerM::OnInterstitialClosed()
{
    RequestAndLoadInterstitialAd();
    FireClosed();
    // An interstitial shown from the pause menu must leave the level paused.
    if (GameManager* director = GameManager::instance.get(); director && director->isPaused())
        StartCoroutine(RestoreTimeScale(false));
}

void GoogleAdMobControllerM::RequestAndLoadRewardedAd()
{
    // The one before is destroyed, not dropped: each ad holds the SDK's resources.
    if (rewardedAd_) {
        rewardedAd_->Destroy();
        rewardedAd_.reset();
    }
    rewardedAd_ = std::make_unique<RewardedAd>(currentIds.RewardedId);
    RewardedAd& ad = *rewardedAd_;
    ad.OnAdLoaded += OnMain(&GoogleAdMobControllerM::FireLoaded);
    ad.OnAdFailedToLoad += [f = OnMain(&GoogleAdMobControllerM::FireFailedToLoad)](const AdError&) { f(); };
    ad.OnAdOpening += OnMain(&GoogleAdMobControllerM::FireOpening);
    ad.OnAdFailedToShow += [f = OnMain(&GoogleAdMobControllerM::FireFailedToShow)](const AdError&) { f(); };
    // Closing and earning are separate events: the reward handler pays, and the close handler
    // loads the next ad and resumes play.
    ad.OnAdClosed += OnMain(&GoogleAdMobControllerM::OnRewardedClosed);
    ad.OnUserEarnedReward += [f = OnMain(&GoogleAdMobControllerM::OnUserEarnedReward)](const Reward&) { f(); };
    ad.LoadAd(NewRequest());
}

void GoogleAdMobControllerM::ShowRewardedAd()
{
    if (TestAds) {
        // The test units would show the SDK's own sample; the dummy overlay stands in.
        if (Application::internetReachability() != NetworkReachability::NotReachable && !givingReward)
            StartCoroutine(ShowTestingRewardedTestAd());
        return;
    }
    if (!rewardedAd_ || !rewardedAd_->IsLoaded()) return;
    // Both flags are reset before Show, so that callbacks from this showing do not meet the state
    // of the previous one. rewardPaid_ starts as true, so a reward reported without a showing pays
    // nothing.
    rewardPaid_ = false;
    resumeOnClose_ = false;
    rewardedAd_->Show();
}

void GoogleAdMobControllerM::OnUserEarnedReward()
{
    if (rewardPaid_) {
        Debug::LogWarning("Reward already granted for this rewarded ad", this);
        return;
    }
    // Set before paying, so a repeated report is refused from this point on. In the menu the first
    // report adds 50 coins and a second one only logs the warning.
    rewardPaid_ = true;
    GrantRewards();
    OnUserEarnedRewardEvent.InvokeFrom(this);
}

// Play resumes last, after the next ad has been requested and the listeners have heard of the
// close.
void GoogleAdMobControllerM::OnRewardedClosed()
{
    RequestAndLoadRewardedAd();
    FireClosed();
    ResumeAfterSecondChance();
}

void GoogleAdMobControllerM::ResumeAfterSecondChance()
{
    if (!resumeOnClose_) return;
    // Cleared before the menu is called, so one second chance resumes the game once. A rewarded ad
    // closed without a second chance leaves the flag false and the game as it was.
    resumeOnClose_ = false;
    if (GameManager* director = GameManager::instance.get()) {
        if (GameMenu* menu = director->getGameMenu().get()) menu->ResumeGame();
    }
}

bool GoogleAdMobControllerM::IsAppOpenAdAvailable() const
{
    if (isShowingAppOpenAd || !appOpenAd_) return false;
    // The comparison is strict: an ad that arrived 100 seconds after start-up expires at 100 +
    // 14400 = 14500 and is already refused at exactly 14500.
    return Time::realtimeSinceStartup < appOpenExpireTime;
}

void GoogleAdMobControllerM::OnAppStateChanged(AppState state)
{
    Debug::Log(std::string("App State is ") + AppStateName(state), this);
    // Other states are logged and nothing more.
    if (state == AppState::Foreground) Post(life_, [](GoogleAdMobControllerM& c) { c.ShowAppOpenAd(); });
}

void GoogleAdMobControllerM::RequestAndLoadAppOpenAd()
{
    std::shared_ptr<Life> life = life_;
    AppOpenAd::LoadAd(currentIds.AppOpenId, ScreenOrientation::LandscapeLeft, NewRequest(),
                      [life](std::unique_ptr<AppOpenAd> ad, const AdError* error) {
                          // A failed load leaves the ad already held, and its expiry time,
                          // untouched.
                          if (error || !ad) return;
                          // std::function needs a copyable callable and a unique_ptr cannot be
                          // copied, so the ad travels inside a shared_ptr. If the controller is
                          // gone by then, the ad is freed along with the dropped work.
                          auto held = std::make_shared<std::unique_ptr<AppOpenAd>>(std::move(ad));
                          Post(life, [held](GoogleAdMobControllerM& c) { c.OnAppOpenLoaded(held); });
                      });
}

void GoogleAdMobControllerM::OnAppOpenLoaded(std::shared_ptr<std::unique_ptr<AppOpenAd>> ad)
{
    if (appOpenAd_) appOpenAd_->Destroy();
    appOpenAd_ = std::move(*ad);
    // The lifetime counts from the ad's arrival here, not from the request, and in real time, so a
    // paused game does not extend it.
    appOpenExpireTime = Time::realtimeSinceStartup + APPOPEN_TIMEOUT;
}

void GoogleAdMobControllerM::ShowAppOpenAd()
{
    if (!IsAppOpenAdAvailable()) return;
    AppOpenAd& ad = *appOpenAd_;
    // Subscribed ahead of the reload below: the dismissed ad is to be dropped before a new one is
    // requested, since dropping it afterwards could discard the new one.
    ad.OnAdDidDismissFullScreenContent += OnMain(&GoogleAdMobControllerM::ForgetAppOpenAd);
    ad.OnAdFailedToPresentFullScreenContent +=
        [f = OnMain(&GoogleAdMobControllerM::ForgetAppOpenAd)](const AdError&) { f(); };
    ad.OnAdDidDismissFullScreenContent += OnMain(&GoogleAdMobControllerM::RequestAndLoadAppOpenAd);
    // Set before Show, so that another return to the foreground while the ad is up does not
    // present it again.
    isShowingAppOpenAd = true;
    ad.Show();
}

void GoogleAdMobControllerM::ForgetAppOpenAd()
{
    // Cleared even when no ad is held; left at true, it would make IsAppOpenAdAvailable refuse
    // every later ad.
    isShowingAppOpenAd = false;
    if (!appOpenAd_) return;
    appOpenAd_->Destroy();
    appOpenAd_.reset();
}

void GoogleAdMobControllerM::OpenAdInspector()
{
    std::shared_ptr<Life> life = life_;
    // A controller that Awake turned away has no life_, and Post would dereference it.
    if (!life) return;
    MobileAds::OpenAdInspector([life](const AdError* error) {
        // The text is built inside the callback so that the posted work carries a string and not
        // the SDK's error pointer.
        std::string message = error ? "ad Inspector failed to open with error: " + error->message
                                    : std::string("Ad Inspector opened successfully.");
        Post(life, [message](GoogleAdMobControllerM& c) { c.PrintStatus(message); });
    });
}

void GoogleAdMobControllerM::PrintStatus(const std::string& message)
{
    Debug::Log(message, this);
}

// A live MenuSnake marks the menu and takes precedence: coins are added, the panels are refreshed
// and the level branch is skipped. Without it, a live GameManager gives the player a second
// chance. With neither, nothing is paid.
void GoogleAdMobControllerM::GrantRewards()
{
    Debug::Log("rewards Granted", this);
    if (MenuSnake* menu = MenuSnake::instance.get()) {
        Debug::Log("Giving Coins to player in Main Menu", this);
        if (Coins* wallet = Coins::instance.get()) {
            wallet->UpdateCoins(kMenuReward);
        } else {
            Debug::LogError("No wallet in the menu: the reward's coins are lost", this);
        }
        menu->UpdateCoinsOnPanels();
        return;
    }
    if (GameManager* director = GameManager::instance.get()) {
        Debug::Log("RespawningPlayer", this);
        // The level does not resume here, because the ad still covers it. OnRewardedClosed, or
        // ButtonClicked for the test overlay, reads this flag when the ad goes away.
        resumeOnClose_ = true;
        director->OnSecondChance();
    }
}

// Closes the test overlay and undoes the time stop made by ShowTestingRewardedTestAd. After a
// reward in the menu resumeOnClose_ is false, so restoring the time scale is all that remains.
void GoogleAdMobControllerM::ButtonClicked()
{
    if (GameObject* overlay = dummyRewardedAd.get()) Destroy(*overlay);
    dummyRewardedAd = nullptr;
    Time::timeScale = 1;
    ResumeAfterSecondChance();
}

Coroutine GoogleAdMobControllerM::RestoreTimeScale(bool toOne)
{
    // Waiting a frame lets this value replace whatever was written to the time scale while the ad
    // was closing. OnInterstitialClosed passes false, which gives 0 and keeps the level paused.
    co_await NextFrame{};
    Time::timeScale = toOne ? 1.0f : 0.0f;
}

Coroutine GoogleAdMobControllerM::ShowTestingRewardedTestAd()
{
    // Checked before time is stopped; otherwise a missing template would leave the game frozen
    // with no overlay to close.
    if (!DummyRewardedAd) {
        Debug::LogError("No DummyRewardedAd set: no test rewarded ad to show", this);
        co_return;
    }
    Time::timeScale = 0;
    givingReward = true;
    resumeOnClose_ = false;
    GameObject& copy = Instantiate(*DummyRewardedAd);
    // The template may be stored inactive, so the copy is switched on explicitly.
    copy.SetActive(true);
    dummyRewardedAd = &copy;
    Ref<Text> remaining;
    if (GameObject* text = FindInTree(copy, "rewardRemainingTime")) remaining = text->GetComponent<Text>();
    Ref<GameObject> close = FindInTree(copy, "Close");
    if (close) {
        // Hidden until the reward has been granted, so the overlay cannot be closed early through
        // this button.
        close->SetActive(false);
        closeButton = close->GetComponent<Button>();
        if (closeButton) {
            closeButton->onClick.AddListener([self = Ref<GoogleAdMobControllerM>(this)] {
                if (self) self->ButtonClicked();
            });
        }
    }
    // The wait has to run on real time, because the time scale is 0 and game time stands still.
    co_await WaitForSecondsRealtime{1};
    if (remaining) remaining->text = "Reward Granted";
    if (close) close->SetActive(true);
    GrantRewards();
    givingReward = false;
    co_await NextFrame{};
}

// These strings are the names by which the registry's users find members, so renaming one breaks
// whatever refers to it, even if the C++ member keeps its name.
void GoogleAdMobControllerM::Reflect(Reflector& r)
{
    r.Field("AndroidIds", &GoogleAdMobControllerM::AndroidIds);
    r.Field("currentIds", &GoogleAdMobControllerM::currentIds);
    r.Field("BannerAdPosition", &GoogleAdMobControllerM::BannerAdPosition);
    r.Field("RecBannerAdPosition", &GoogleAdMobControllerM::RecBannerAdPosition);
    r.Field("TestAds", &GoogleAdMobControllerM::TestAds);
    r.Field("ShowBannerFromGameLaunching", &GoogleAdMobControllerM::ShowBannerFromGameLaunching);
    r.Field("IsAppOpenAd", &GoogleAdMobControllerM::IsAppOpenAd);
    r.Field("RamRangeToRestrictAds", &GoogleAdMobControllerM::RamRangeToRestrictAds);
    r.Field("DummyRewardedAd", &GoogleAdMobControllerM::DummyRewardedAd);
    r.Field("appOpenExpireTime", &GoogleAdMobControllerM::appOpenExpireTime);
    r.Field("isShowingAppOpenAd", &GoogleAdMobControllerM::isShowingAppOpenAd);
    r.Field("OnAdLoadedEvent", &GoogleAdMobControllerM::OnAdLoadedEvent);
    r.Field("OnAdFailedToLoadEvent", &GoogleAdMobControllerM::OnAdFailedToLoadEvent);
    r.Field("OnAdOpeningEvent", &GoogleAdMobControllerM::OnAdOpeningEvent);
    r.Field("OnAdFailedToShowEvent", &GoogleAdMobControllerM::OnAdFailedToShowEvent);
    r.Field("OnUserEarnedRewardEvent", &GoogleAdMobControllerM::OnUserEarnedRewardEvent);
    r.Field("OnAdClosedEvent", &GoogleAdMobControllerM::OnAdClosedEvent);
    r.Field("givingReward", &GoogleAdMobControllerM::givingReward);
    // Differs from DummyRewardedAd only in the case of its first letter: that one is the template,
    // this one the live copy that ButtonClicked destroys.
    r.Field("dummyRewardedAd", &GoogleAdMobControllerM::dummyRewardedAd);
    r.Field("closeButton", &GoogleAdMobControllerM::closeButton);
    r.Static("Instance", &GoogleAdMobControllerM::Instance);
    r.Operation("RequestBannerAd", &GoogleAdMobControllerM::RequestBannerAd);
    r.Operation("ShowBanner", &GoogleAdMobControllerM::ShowBanner);
    r.Operation("HideBanner", &GoogleAdMobControllerM::HideBanner);
    r.Operation("DestroyBannerAd", &GoogleAdMobControllerM::DestroyBannerAd);
    r.Operation("RequestRectBannerAd", &GoogleAdMobControllerM::RequestRectBannerAd);
    r.Operation("ShowRectBanner", &GoogleAdMobControllerM::ShowRectBanner);
    r.Operation("HideRectBanner", &GoogleAdMobControllerM::HideRectBanner);
    r.Operation("RequestAndLoadInterstitialAd", &GoogleAdMobControllerM::RequestAndLoadInterstitialAd);
    r.Operation("ShowInterstitialAd", &GoogleAdMobControllerM::ShowInterstitialAd);
    r.Operation("DestroyInterstitialAd", &GoogleAdMobControllerM::DestroyInterstitialAd);
    r.Operation("RequestAndLoadRewardedAd", &GoogleAdMobControllerM::RequestAndLoadRewardedAd);
    r.Operation("ShowRewardedAd", &GoogleAdMobControllerM::ShowRewardedAd);
    r.Operation("IsAppOpenAdAvailable", &GoogleAdMobControllerM::IsAppOpenAdAvailable);
    r.Operation("OnAppStateChanged", &GoogleAdMobControllerM::OnAppStateChanged);
    r.Operation("RequestAndLoadAppOpenAd", &GoogleAdMobControllerM::RequestAndLoadAppOpenAd);
    r.Operation("ShowAppOpenAd", &GoogleAdMobControllerM::ShowAppOpenAd);
    r.Operation("OpenAdInspector", &GoogleAdMobControllerM::OpenAdInspector);
    r.Operation("PrintStatus", &GoogleAdMobControllerM::PrintStatus);
    r.Operation("GrantRewards", &GoogleAdMobControllerM::GrantRewards);
    r.Operation("ButtonClicked", &GoogleAdMobControllerM::ButtonClicked);
}

}  // namespace sq
