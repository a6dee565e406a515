#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/services/AdBanner.h"
#include "platform/services/AdError.h"
#include "platform/services/AdKind.h"
#include "platform/services/AdPosition.h"
#include "platform/services/AdScheduler.h"
#include "platform/services/AdRequest.h"
#include "platform/services/AdSize.h"
#include "platform/services/AppState.h"
#include "platform/services/InitializationStatus.h"
#include "platform/services/Reward.h"
#include "platform/services/ScreenOrientation.h"
#include "platform/services/SimulatedAdNetwork.h"

namespace sq {

class AppOpenAd;
class BannerView;
class InterstitialAd;
class PlatformServices;
class RewardedAd;

// The public object an ad slot speaks to; none while an app-open ad is
// still loading (the SDK makes that object when it hands the ad over).
using AdOwner = std::variant<std::monostate, BannerView*, InterstitialAd*, RewardedAd*, AppOpenAd*>;

// The ad SDK's inside: the state machine of every ad object (idle, loading,
// loaded or failed, showing, shown) and the events it raises. Its work runs
// on the SDK's thread (AdScheduler) against the simulated network
// (SimulatedAdNetwork); what the overlay looks like is AdOverlay's.
class AdRuntime {
public:
    AdRuntime(PlatformServices& services, uint32_t seed);
    // The running engine's SDK, started on first use (main thread).
    static AdRuntime& Current();
    // The SDK if it runs, else null: ad objects may outlive the engine (a
    // static, a test's local) and then have nothing left to tell.
    static AdRuntime* Live();
    ~AdRuntime();
    AdRuntime(const AdRuntime&) = delete;
    AdRuntime& operator=(const AdRuntime&) = delete;

    // Main thread: lets the SDK thread run everything due by `now` and waits for it.
    void RunUntil(double now) { scheduler_.RunUntil(now); }
    bool OnSdkThread() const { return scheduler_.OnSdkThread(); }
    // The SDK's clock: the frame's real time, or inside SDK work the time it fell due.
    double Now() const { return scheduler_.Now(); }

    // SDK entry points.
    void Initialize(std::function<void(const InitializationStatus&)> completion);
    bool initialized() const { return initialized_; }
    void OpenInspector(std::function<void(const AdError*)> callback);
    int SubscribeAppState(std::function<void(AppState)> handler);
    void UnsubscribeAppState(int handle);
    void FocusChanged(bool focused);

    // Ad objects, by id; the kind follows from the owner.
    uint64_t Create(AdOwner owner, std::string adUnitId);
    void SetBannerLayout(uint64_t id, AdSize size, AdPosition position);
    void Adopt(uint64_t id, AppOpenAd* owner);
    void Destroy(uint64_t id);
    void Load(uint64_t id, const AdRequest& request);
    void LoadAppOpen(std::string adUnitId, ScreenOrientation orientation, const AdRequest& request,
                     std::function<void(std::unique_ptr<AppOpenAd>, const AdError*)> completion);
    bool IsLoaded(uint64_t id) const;
    void Show(uint64_t id);
    void SetBannerVisible(uint64_t id, bool visible);
    Reward RewardOf(uint64_t id) const;

    // The network side.
    SimulatedAdNetwork& network() { return network_; }
    bool NetworkUnreachable();
    std::vector<std::string> Describe() const;
    // Closes the full-screen ad; `watched`: a rewarded ad was watched to its
    // end first, so it pays before it closes.
    bool CloseFullScreen(bool watched);
    bool TapBanner();
    // Taps the topmost visible loaded banner at `position` on a screen of
    // `width` x `height` pixels; false if none is there.
    bool TapBannerAt(Vector2 position, int width, int height);
    struct Showing {
        AdKind kind;
        std::string adUnitId;
        double shownAt;
    };
    bool FullScreen(Showing& out) const;
    // Every loaded, visible banner in creation order, placed on a screen of
    // `width` x `height` pixels (`out` is cleared first and keeps its storage).
    void Banners(std::vector<AdBanner>& out, int width, int height) const;

private:
    enum class State { Idle, Loading, Loaded, Failed, Showing, Shown };
    struct Slot {
        AdKind kind = AdKind::Banner;
        std::string unit;
        AdOwner owner;
        State state = State::Idle;
        uint64_t loadSerial = 0;
        AdSize size;
        AdPosition position = AdPosition::Bottom;
        ScreenOrientation orientation = ScreenOrientation::LandscapeLeft;
        bool visible = true;    // banners
        bool paid = false;      // banners: this load's impression was reported
        bool rewarded = false;  // rewarded: the reward was granted
        bool closing = false;
        double shownAt = 0;
        Reward reward;
        std::function<void(std::unique_ptr<AppOpenAd>, const AdError*)> appOpenCompletion;
    };
    // Work for the SDK thread at `due` (SDK clock).
    void At(double due, std::function<void()> work) { scheduler_.At(due, std::move(work)); }
    // Raises an ad event as the profile says: here on the SDK thread, or
    // through the main-thread hand-off.
    void Deliver(std::function<void()> raise);
    template <class T, class F>
    void Raise(uint64_t id, F&& fn);
    Slot* Find(uint64_t id);
    const Slot* Find(uint64_t id) const;
    void CompleteLoad(uint64_t id, uint64_t serial, bool ok, AdError error);
    void RaiseLoadFailed(uint64_t id, AdKind kind, const AdError& error);
    void Present(uint64_t id);
    void Grant(uint64_t id);
    void Close(uint64_t id);
    void ReportBannerImpression(uint64_t id);
    void OpenBanner(uint64_t id, Slot& s);

    PlatformServices& services_;
    SimulatedAdNetwork network_;

    std::map<uint64_t, Slot> slots_;  // ordered by id: creation order
    uint64_t nextId_ = 0;
    uint64_t fullScreen_ = 0;  // the ad on screen, 0 for none
    bool initialized_ = false;
    std::vector<std::pair<int, std::function<void(AppState)>>> appStateHandlers_;
    int nextHandle_ = 0;
    // Last, so it goes first: its thread stops before the state it works on.
    AdScheduler scheduler_;
};

}  // namespace sq
