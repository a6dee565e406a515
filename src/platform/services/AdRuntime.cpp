/*
 * Keeps a slot for each ad, keyed by id, and moves it through loading, loaded or failed, showing
 * and shown. Load, Show and the close requests mark the slot at once and queue the rest with At;
 * the queued work finds the slot by id again and sends events out through Raise and Deliver.
 * fullScreen_ holds the id of the one ad covering the game, 0 for none, and display.overlays goes
 * up and down with it. Direct delivery runs handlers inside Raise, so a slot pointer must not be
 * used after it.
 */
#include "platform/services/AdRuntime.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/services/AdNetwork.h"
#include "platform/services/AppOpenAd.h"
#include "platform/services/BannerView.h"
#include "platform/services/InterstitialAd.h"
#include "platform/services/PlatformServices.h"
#include "platform/services/RewardedAd.h"

namespace sq {

namespace {

// The index is a State's integer value, so the names must keep that enum's order.
const char* StateName(int state)
{
    static const char* const names[] = {"idle", "loading", "loaded", "failed", "showing", "shown"};
    return names[state];
}

const char* PositionName(AdPosition p)
{
    switch (p) {
        case AdPosition::Top:
            return "Top";
        case AdPosition::Bottom:
            return "Bottom";
        case AdPosition::TopLeft:
            return "TopLeft";
        case AdPosition::TopRight:
            return "TopRight";
        case AdPosition::BottomLeft:
            return "BottomLeft";
        case AdPosition::BottomRight:
            return "BottomRight";
        case AdPosition::Center:
            return "Center";
    }
    return "?";
}

}  // namespace

AdRuntime::AdRuntime(PlatformServices& services, uint32_t seed) : services_(services), network_(seed) {}

AdRuntime::~AdRuntime() = default;

AdRuntime& AdRuntime::Current()
{
    // Ad calls are the one kind the SDK's own thread may make (a handler
    // raised there loads the next ad).
    if (PlatformServices* s = PlatformServices::live(); s && s->adsStarted() && s->ads().OnSdkThread())
        return s->ads();
    return PlatformServices::current().ads();
}

AdRuntime* AdRuntime::Live()
{
    PlatformServices* s = PlatformServices::live();
    return s && s->adsStarted() ? &s->ads() : nullptr;
}

// With eventsOnSdkThread the handlers have run by the time this returns; otherwise they are posted
// to the services and run later. The profile is read for each event, so a change takes effect from
// the next one.
void AdRuntime::Deliver(std::function<void()> raise)
{
    if (network_.profile.eventsOnSdkThread) {
        raise();
    } else {
        services_.Post(std::move(raise));
    }
}

template <class T, class F>
void AdRuntime::Raise(uint64_t id, F&& fn)
{
    // The ad is looked up when the event runs: one destroyed in between hears nothing.
    Deliver([this, id, fn = std::forward<F>(fn)] {
        Slot* s = Find(id);
        if (!s) return;
        // An owner of another type or a null one drops the event; an app-open slot has an empty
        // owner until Adopt gives it one.
        if (T* const* owner = std::get_if<T*>(&s->owner); owner && *owner) fn(**owner);
    });
}

// ---------------------------------------------------------------------------
// SDK entry points

void AdRuntime::Initialize(std::function<void(const InitializationStatus&)> completion)
{
    At(Now() + std::max(0.0f, network_.profile.initLatency), [this, completion = std::move(completion)] {
        initialized_ = true;
        InitializationStatus status;
        status.adapters.push_back({"sq.ads.SimulatedNetwork", true, "ready"});
        // The completion is the SDK's own callback: it always comes from this thread.
        if (completion) completion(status);
    });
}

void AdRuntime::OpenInspector(std::function<void(const AdError*)> callback)
{
    // Both checks wait for the queued work, so they see the state at that moment, and a missing
    // initialisation is reported ahead of a missing network. Success is a null pointer. The error
    // is captured by value, and the pointer to it holds only during the callback.
    At(Now(), [this, callback = std::move(callback)] {
        std::optional<AdError> error;
        if (!initialized_)
            error = AdError{AdError::kInternalError, "The ad inspector needs an initialised SDK."};
        else if (NetworkUnreachable())
            error = AdError{AdError::kNetworkError, "The ad inspector needs a network connection."};
        Deliver([callback, error] {
            if (callback) callback(error ? &*error : nullptr);
        });
    });
}

int AdRuntime::SubscribeAppState(std::function<void(AppState)> handler)
{
    appStateHandlers_.emplace_back(++nextHandle_, std::move(handler));
    return nextHandle_;
}

void AdRuntime::UnsubscribeAppState(int handle)
{
    std::erase_if(appStateHandlers_, [handle](const auto& h) { return h.first == handle; });
}

void AdRuntime::FocusChanged(bool focused)
{
    At(Now(), [this, focused] {
        const AppState state = focused ? AppState::Foreground : AppState::Background;
        // Iterating a copy lets a handler subscribe or unsubscribe; one removed during the round
        // still gets this call. These handlers skip Deliver, so eventsOnSdkThread makes no
        // difference to them.
        const auto handlers = appStateHandlers_;
        for (const auto& h : handlers) {
            if (h.second) h.second(state);
        }
    });
}

// ---------------------------------------------------------------------------
// Ad objects

AdRuntime::Slot* AdRuntime::Find(uint64_t id)
{
    auto it = slots_.find(id);
    return it == slots_.end() ? nullptr : &it->second;
}

const AdRuntime::Slot* AdRuntime::Find(uint64_t id) const
{
    auto it = slots_.find(id);
    return it == slots_.end() ? nullptr : &it->second;
}

bool AdRuntime::NetworkUnreachable()
{
    return network_.Unreachable(services_.deviceReachability() == NetworkReachability::NotReachable);
}

uint64_t AdRuntime::Create(AdOwner owner, std::string adUnitId)
{
    // Index 1 becomes 0, Banner, and index 3 becomes 2, Rewarded; an empty owner, as LoadAppOpen
    // passes, means AppOpen. Reordering either the alternatives or AdKind would file ads under the
    // wrong kind.
    Slot s;
    // The owner's alternative matches AdKind's order after the empty one.
    s.kind = owner.index() == 0 ? AdKind::AppOpen : static_cast<AdKind>(owner.index() - 1);
    s.unit = std::move(adUnitId);
    s.owner = owner;
    // Ids only count up, so queued work that still holds a destroyed ad's id finds nothing instead
    // of a newer ad.
    const uint64_t id = ++nextId_;
    slots_.emplace(id, std::move(s));
    return id;
}

void AdRuntime::SetBannerLayout(uint64_t id, AdSize size, AdPosition position)
{
    if (Slot* s = Find(id)) {
        s->size = size;
        s->position = position;
    }
}

void AdRuntime::Adopt(uint64_t id, AppOpenAd* owner)
{
    if (Slot* s = Find(id)) s->owner = owner;
}

// Destroying an ad on screen frees the full-screen place and takes back its one overlay count,
// without a closed event. Work already queued for the id finds no slot and stops.
void AdRuntime::Destroy(uint64_t id)
{
    Slot* s = Find(id);
    if (!s) return;
    if (fullScreen_ == id) {
        fullScreen_ = 0;
        --services_.display.overlays;
    }
    slots_.erase(id);
}

void AdRuntime::Load(uint64_t id, const AdRequest& /*request*/)
{
    Slot* s = Find(id);
    if (!s) return;
    if (s->state == State::Showing) {
        // An ad on screen keeps what it shows until it is closed; the caller
        // hears that its load did not happen, as from a real SDK.
        const AdError busy{AdError::kInternalError, "The ad is showing: it loads again once it is closed."};
        const AdKind kind = s->kind;
        At(Now(), [this, id, kind, busy] { RaiseLoadFailed(id, kind, busy); });
        return;
    }
    // Loading again is allowed in any state but Showing, and it starts afresh: clearing paid and
    // rewarded lets the new ad report its own impression and grant its own reward. A visible
    // banner leaves the screen until the answer comes.
    s->state = State::Loading;
    s->paid = false;
    s->rewarded = false;
    // The serial marks which answer counts. If load 4 is followed by load 5 before its answer, the
    // answer to 4 finds loadSerial at 5 and CompleteLoad drops it.
    const uint64_t serial = ++s->loadSerial;
    // The answer is drawn now, on the caller's side, so the draws follow
    // the order of the game's requests whatever thread they come from.
    const SimulatedAdNetwork::Answer answer = network_.Request(
        s->kind, s->unit, services_.deviceReachability() == NetworkReachability::NotReachable);
    if (s->kind == AdKind::Rewarded) s->reward = answer.reward;
    At(Now() + answer.latency, [this, id, serial, ok = answer.filled, error = answer.error] {
        CompleteLoad(id, serial, ok, error);
    });
}

void AdRuntime::CompleteLoad(uint64_t id, uint64_t serial, bool ok, AdError error)
{
    Slot* s = Find(id);
    if (!s || s->loadSerial != serial || s->state != State::Loading) return;  // destroyed or reloaded
    s->state = ok ? State::Loaded : State::Failed;
    const AdKind kind = s->kind;
    // Worked out before any event goes out, since a handler run directly may destroy the ad and
    // leave s dangling.
    const bool bannerOnScreen = kind == AdKind::Banner && ok && s->visible;
    switch (kind) {
        case AdKind::Banner:
            if (ok)
                Raise<BannerView>(id, [](BannerView& a) { a.OnAdLoaded.Raise(); });
            else
                RaiseLoadFailed(id, kind, error);
            break;
        case AdKind::Interstitial:
            if (ok)
                Raise<InterstitialAd>(id, [](InterstitialAd& a) { a.OnAdLoaded.Raise(); });
            else
                RaiseLoadFailed(id, kind, error);
            break;
        case AdKind::Rewarded:
            if (ok)
                Raise<RewardedAd>(id, [](RewardedAd& a) { a.OnAdLoaded.Raise(); });
            else
                RaiseLoadFailed(id, kind, error);
            break;
        case AdKind::AppOpen: {
            // The completion is moved out before the slot can be erased, so the delivered call
            // holds all it needs. The ad is made inside that call, so an id destroyed in the
            // meantime makes none. On failure the error is captured by value, and its address
            // holds only during the completion.
            auto completion = std::move(s->appOpenCompletion);
            const std::string unit = s->unit;
            if (ok) {
                // The SDK makes the ad object when it hands it over.
                Deliver([this, id, unit, completion] {
                    if (!Find(id)) return;
                    std::unique_ptr<AppOpenAd> ad(new AppOpenAd(unit, id));
                    if (completion) completion(std::move(ad), nullptr);
                });
            } else {
                // A failed app-open load leaves no ad object behind.
                slots_.erase(id);
                Deliver([completion, error] {
                    if (completion) completion(nullptr, &error);
                });
            }
            break;
        }
    }
    // The impression follows the loaded event, and ReportBannerImpression checks the slot again in
    // case a handler hid or destroyed the banner.
    if (bannerOnScreen) ReportBannerImpression(id);
}

// App-open ads have no branch here: their failure goes to the load's completion in CompleteLoad,
// as no ad object exists to hold the event.
void AdRuntime::RaiseLoadFailed(uint64_t id, AdKind kind, const AdError& error)
{
    if (kind == AdKind::Banner)
        Raise<BannerView>(id, [error](BannerView& a) { a.OnAdFailedToLoad.Raise(error); });
    if (kind == AdKind::Interstitial)
        Raise<InterstitialAd>(id, [error](InterstitialAd& a) { a.OnAdFailedToLoad.Raise(error); });
    if (kind == AdKind::Rewarded)
        Raise<RewardedAd>(id, [error](RewardedAd& a) { a.OnAdFailedToLoad.Raise(error); });
}

void AdRuntime::LoadAppOpen(std::string adUnitId, ScreenOrientation orientation, const AdRequest& request,
                            std::function<void(std::unique_ptr<AppOpenAd>, const AdError*)> completion)
{
    const uint64_t id = Create(AdOwner{}, std::move(adUnitId));
    Slot& s = *Find(id);
    s.orientation = orientation;
    s.appOpenCompletion = std::move(completion);
    Load(id, request);
}

bool AdRuntime::IsLoaded(uint64_t id) const
{
    const Slot* s = Find(id);
    return s && s->state == State::Loaded;
}

Reward AdRuntime::RewardOf(uint64_t id) const
{
    const Slot* s = Find(id);
    return s ? s->reward : Reward{};
}

// Refusals are tested in order: already shown, not loaded, then place taken. None changes the
// state, so an ad refused because another is showing can be shown later. The place is taken before
// this returns: right after Show of ad A, a Show of loaded ad B gets kAnotherAdShowing, and a
// second Show of A gets kAdReused.
void AdRuntime::Show(uint64_t id)
{
    Slot* s = Find(id);
    if (!s) return;
    std::optional<AdError> error;
    if (s->state == State::Showing || s->state == State::Shown) {
        error = AdError{AdError::kAdReused, "The ad has already been shown."};
    } else if (s->state != State::Loaded) {
        error = AdError{AdError::kAdNotReady, "The ad is not ready to be shown."};
    } else if (fullScreen_ != 0) {
        error = AdError{AdError::kAnotherAdShowing, "Another full-screen ad is showing."};
    }
    const AdKind kind = s->kind;
    if (error) {
        At(Now(), [this, id, kind, e = *error] {
            if (kind == AdKind::Interstitial)
                Raise<InterstitialAd>(id, [e](InterstitialAd& a) { a.OnAdFailedToShow.Raise(e); });
            if (kind == AdKind::Rewarded)
                Raise<RewardedAd>(id, [e](RewardedAd& a) { a.OnAdFailedToShow.Raise(e); });
            if (kind == AdKind::AppOpen)
                Raise<AppOpenAd>(id, [e](AppOpenAd& a) { a.OnAdFailedToPresentFullScreenContent.Raise(e); });
        });
        return;
    }
    // It covers the game from now on; the events follow with the SDK's work.
    s->state = State::Showing;
    s->shownAt = Now();
    fullScreen_ = id;
    ++services_.display.overlays;
    At(Now(), [this, id] { Present(id); });
}

void AdRuntime::Present(uint64_t id)
{
    Slot* s = Find(id);
    if (!s || s->state != State::Showing) return;
    const AdValue value{AdValue::Precision::Estimated, AdNetwork::IsTestAdUnit(s->unit) ? 0 : 1500, "USD"};
    // Counted from Show, not from this call: shown at 10 seconds with the default 15, the reward
    // falls due at 25. A negative duration counts as zero.
    const double watchedAt = s->shownAt + std::max(0.0f, network_.profile.rewardedDuration);
    // From here on `s` is not read: a handler raised on this thread may
    // destroy its own ad, and each later event looks the ad up again.
    switch (s->kind) {
        case AdKind::Interstitial:
            Raise<InterstitialAd>(id, [](InterstitialAd& a) { a.OnAdOpening.Raise(); });
            Raise<InterstitialAd>(id, [](InterstitialAd& a) { a.OnAdDidRecordImpression.Raise(); });
            Raise<InterstitialAd>(id, [value](InterstitialAd& a) { a.OnPaidEvent.Raise(value); });
            break;
        case AdKind::Rewarded:
            Raise<RewardedAd>(id, [](RewardedAd& a) { a.OnAdOpening.Raise(); });
            Raise<RewardedAd>(id, [](RewardedAd& a) { a.OnAdDidRecordImpression.Raise(); });
            Raise<RewardedAd>(id, [value](RewardedAd& a) { a.OnPaidEvent.Raise(value); });
            At(watchedAt, [this, id] { Grant(id); });
            break;
        case AdKind::AppOpen:
            Raise<AppOpenAd>(id, [](AppOpenAd& a) { a.OnAdDidPresentFullScreenContent.Raise(); });
            Raise<AppOpenAd>(id, [](AppOpenAd& a) { a.OnAdDidRecordImpression.Raise(); });
            Raise<AppOpenAd>(id, [value](AppOpenAd& a) { a.OnPaidEvent.Raise(value); });
            break;
        // A page opened from a banner has no impression or payment here; the banner reports its
        // own in ReportBannerImpression.
        case AdKind::Banner:
            Raise<BannerView>(id, [](BannerView& a) { a.OnAdOpening.Raise(); });
            break;
    }
}

void AdRuntime::Grant(uint64_t id)
{
    Slot* s = Find(id);
    // Present's timer and CloseFullScreen(true) can both come here in one showing; rewarded lets
    // only the first pay.
    if (!s || s->kind != AdKind::Rewarded || s->state != State::Showing || s->rewarded) return;
    s->rewarded = true;
    const Reward reward = s->reward;
    Raise<RewardedAd>(id, [reward](RewardedAd& a) { a.OnUserEarnedReward.Raise(reward); });
}

void AdRuntime::Close(uint64_t id)
{
    Slot* s = Find(id);
    if (!s || s->state != State::Showing) return;
    // A rewarded ad closed before it was watched pays nothing.
    const AdKind kind = s->kind;
    // A banner's page closes back onto the loaded banner; a full-screen ad is spent.
    s->state = kind == AdKind::Banner ? State::Loaded : State::Shown;
    s->closing = false;
    // The place is given up before the closed event, so a handler may show the next ad from it
    // without being refused.
    if (fullScreen_ == id) {
        fullScreen_ = 0;
        --services_.display.overlays;
    }
    switch (kind) {
        case AdKind::Interstitial:
            Raise<InterstitialAd>(id, [](InterstitialAd& a) { a.OnAdClosed.Raise(); });
            break;
        case AdKind::Rewarded:
            Raise<RewardedAd>(id, [](RewardedAd& a) { a.OnAdClosed.Raise(); });
            break;
        case AdKind::AppOpen:
            Raise<AppOpenAd>(id, [](AppOpenAd& a) { a.OnAdDidDismissFullScreenContent.Raise(); });
            break;
        case AdKind::Banner:
            Raise<BannerView>(id, [](BannerView& a) { a.OnAdClosed.Raise(); });
            break;
    }
}

void AdRuntime::SetBannerVisible(uint64_t id, bool visible)
{
    Slot* s = Find(id);
    if (!s || s->visible == visible) return;
    s->visible = visible;
    // A banner made visible before it has loaded gets its impression from CompleteLoad instead.
    // Hiding and showing a paid banner brings no second one until Load clears paid.
    if (visible && s->state == State::Loaded && !s->paid)
        At(Now(), [this, id] { ReportBannerImpression(id); });
}

void AdRuntime::ReportBannerImpression(uint64_t id)
{
    Slot* s = Find(id);
    if (!s || s->paid || !s->visible || s->state != State::Loaded) return;
    s->paid = true;
    const AdValue value{AdValue::Precision::Estimated, AdNetwork::IsTestAdUnit(s->unit) ? 0 : 200, "USD"};
    Raise<BannerView>(id, [value](BannerView& a) { a.OnPaidEvent.Raise(value); });
}

// ---------------------------------------------------------------------------
// The network side

std::vector<std::string> AdRuntime::Describe() const
{
    std::vector<std::string> out;
    for (const auto& [id, s] : slots_) {
        std::string line = std::string(AdKindName(s.kind)) + " " + s.unit;
        if (s.kind == AdKind::Banner) {
            line += " " + std::to_string(s.size.width) + "x" + std::to_string(s.size.height) + " " +
                    PositionName(s.position);
        }
        line += " ";
        line += StateName(static_cast<int>(s.state));
        if (s.kind == AdKind::Banner) line += s.visible ? " shown" : " hidden";
        // A rewarded ad on screen ends in "showing watching" until Grant runs, then in "showing
        // rewarded".
        if (s.state == State::Showing && s.kind == AdKind::Rewarded)
            line += s.rewarded ? " rewarded" : " watching";
        out.push_back(std::move(line));
    }
    return out;
}

bool AdRuntime::CloseFullScreen(bool watched)
{
    Slot* s = Find(fullScreen_);
    if (!s || s->state != State::Showing || s->closing) return false;
    // The slot stays Showing until the queued work runs; this flag makes a second request in
    // between return false.
    s->closing = true;
    const uint64_t id = fullScreen_;
    At(Now(), [this, id, watched] {
        // Grant pays only while the ad is Showing, so it must run before Close. Without watched, a
        // reward already granted by the timer stays granted.
        if (watched) Grant(id);
        Close(id);
    });
    return true;
}

bool AdRuntime::TapBanner()
{
    if (fullScreen_ != 0) return false;
    for (auto& [id, s] : slots_) {
        if (s.kind != AdKind::Banner || !s.visible || s.state != State::Loaded) continue;
        OpenBanner(id, s);
        return true;
    }
    return false;
}

bool AdRuntime::TapBannerAt(Vector2 position, int width, int height)
{
    if (fullScreen_ != 0) return false;
    // The newest banner lies on top of older ones.
    for (auto it = slots_.rbegin(); it != slots_.rend(); ++it) {
        Slot& s = it->second;
        if (s.kind != AdKind::Banner || !s.visible || s.state != State::Loaded) continue;
        // Banners uses the same Place call, so the area that takes the press is the one given out
        // for drawing. Where two banners overlap, only the newer one's page opens.
        if (!AdBanner::Place(s.size, s.position, width, height).Contains(position)) continue;
        OpenBanner(it->first, s);
        return true;
    }
    return false;
}

// Takes the same full-screen place as Show, so other ads are refused while the page is open. It
// checks nothing itself: both callers have made sure that the place is free and the banner loaded.
void AdRuntime::OpenBanner(uint64_t id, Slot& s)
{
    s.state = State::Showing;
    s.shownAt = Now();
    fullScreen_ = id;
    ++services_.display.overlays;
    At(Now(), [this, id] { Present(id); });
}

bool AdRuntime::FullScreen(Showing& out) const
{
    const Slot* s = Find(fullScreen_);
    if (!s) return false;
    out = {s->kind, s->unit, s->shownAt};
    return true;
}

void AdRuntime::Banners(std::vector<AdBanner>& out, int width, int height) const
{
    // Clearing keeps the vector's storage for the next frame. Older banners come first, so drawing
    // in list order leaves the newest on top, where TapBannerAt looks first.
    out.clear();
    for (const auto& [id, s] : slots_) {
        // A tapped banner's page covers the screen; the strip stays under it.
        if (s.kind != AdKind::Banner || !s.visible || (s.state != State::Loaded && s.state != State::Showing)) continue;
        out.push_back(AdBanner::Place(s.size, s.position, width, height));
    }
}

}  // namespace sq
