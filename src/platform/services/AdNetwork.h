#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Vector2.h"
#include "platform/services/AdBanner.h"
#include "platform/services/AdKind.h"
#include "platform/services/AdNetworkProfile.h"
#include "platform/services/AdOverlay.h"

namespace sq {

// The other side of the ad SDK: the network it talks to and the player in
// front of its overlays. The console (`ad list`, `ad close`, `ad fail-next`,
// `ad offline`), the window backend and tests act through it.
class AdNetwork {
public:
    static void SetProfile(const AdNetworkProfile& profile);
    static AdNetworkProfile profile();

    // What is loaded and showing, one line per live ad in creation order, e.g.
    // "banner ca-app-pub-3940256099942544/6300978111 320x50 Bottom loaded shown".
    static std::vector<std::string> List();

    // The player watches the full-screen ad (or banner page) on screen to its
    // end and closes it: a rewarded ad's reward comes first. The events
    // arrive in the next frame. False if nothing full-screen is showing.
    static bool CloseFullScreenAd();
    // The player closes it at once: a rewarded ad that has not yet been
    // watched for the profile's rewardedDuration pays nothing.
    static bool SkipFullScreenAd();
    // The player taps the first visible loaded banner: its page opens over the game.
    static bool TapBanner();

    // The next load of that kind fails (an internal error), once per call.
    static void FailNextLoad(AdKind kind);
    // The ad network's own state, apart from the device's reachability:
    // every load fails with a network error while it is offline. Until set,
    // and after FollowDeviceReachability, it is offline exactly when the
    // device is (Application::internetReachability), so a run with
    // `--offline` can still bring the ad network up to test loaded ads.
    static void SetOffline(bool offline);
    static void FollowDeviceReachability();
    static bool offline();

    // The full-screen overlay for the window backend to draw.
    using Overlay = AdOverlay;
    static std::optional<Overlay> overlay();
    // The banners on screen, for the window backend to draw; none before the
    // ad SDK runs. `out` is cleared first and keeps its storage.
    static void Banners(std::vector<AdBanner>& out);

    // A pointer press at `position` on a banner opens its page (true); a
    // press anywhere else is the game's (false).
    static bool HandleBannerPointer(Vector2 position);

    // A pointer press at `position` while an overlay shows: the overlay takes
    // it (true); on the close button, once shown, it closes the ad.
    static bool HandleOverlayPointer(Vector2 position);

    // True for the SDK's published test ad units, which always fill.
    static bool IsTestAdUnit(std::string_view adUnitId);
};

}  // namespace sq
