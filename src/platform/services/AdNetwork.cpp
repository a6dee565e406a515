/*
 * Passes console, window and test requests on to the ad runtime and keeps no state of its own.
 * Most calls go through AdRuntime::Current; the banner drawing and banner pointer calls first ask
 * for live services with ads started, and otherwise find no banners. Presses on an overlay are
 * judged against the same AdOverlay geometry that is given out for drawing.
 */
#include "platform/services/AdNetwork.h"

#include <algorithm>

#include "platform/services/AdRuntime.h"
#include "platform/services/PlatformServices.h"

namespace sq {

void AdNetwork::SetProfile(const AdNetworkProfile& profile)
{
    AdRuntime::Current().network().profile = profile;
}

AdNetworkProfile AdNetwork::profile()
{
    return AdRuntime::Current().network().profile;
}

std::vector<std::string> AdNetwork::List()
{
    return AdRuntime::Current().Describe();
}

bool AdNetwork::CloseFullScreenAd()
{
    return AdRuntime::Current().CloseFullScreen(true);
}

bool AdNetwork::SkipFullScreenAd()
{
    return AdRuntime::Current().CloseFullScreen(false);
}

bool AdNetwork::TapBanner()
{
    return AdRuntime::Current().TapBanner();
}

void AdNetwork::FailNextLoad(AdKind kind)
{
    AdRuntime::Current().network().FailNextLoad(kind);
}

void AdNetwork::SetOffline(bool offline)
{
    AdRuntime::Current().network().offline = offline;
}

// Emptying the override is not the same as SetOffline(false), which keeps the network up even
// while the device is unreachable.
void AdNetwork::FollowDeviceReachability()
{
    AdRuntime::Current().network().offline.reset();
}

bool AdNetwork::offline()
{
    return AdRuntime::Current().NetworkUnreachable();
}

std::optional<AdNetwork::Overlay> AdNetwork::overlay()
{
    AdRuntime& ads = AdRuntime::Current();
    AdRuntime::Showing showing;
    if (!ads.FullScreen(showing)) return std::nullopt;
    const auto& d = PlatformServices::current().display;
    return AdOverlay::Place(showing.kind, showing.adUnitId, showing.shownAt, ads.Now(), ads.network().profile,
                            d.width, d.height);
}

void AdNetwork::Banners(std::vector<AdBanner>& out)
{
    out.clear();
    // Drawing a frame must not start the SDK.
    PlatformServices* services = PlatformServices::live();
    if (!services || !services->adsStarted()) return;
    services->ads().Banners(out, services->display.width, services->display.height);
}

bool AdNetwork::HandleBannerPointer(Vector2 position)
{
    PlatformServices* services = PlatformServices::live();
    if (!services || !services->adsStarted()) return false;
    return services->ads().TapBannerAt(position, services->display.width, services->display.height);
}

bool AdNetwork::HandleOverlayPointer(Vector2 position)
{
    const auto o = overlay();
    if (!o) return false;
    // Closing here counts as watched. A rewarded ad's button works only after the profile's
    // rewardedDuration, so the reward is due by then; an earlier press is swallowed and changes
    // nothing.
    if (o->OnCloseButton(position) && o->secondsUntilClose <= 0) CloseFullScreenAd();
    return true;
}

// The slash is part of the prefix, so a longer publisher id does not match.
bool AdNetwork::IsTestAdUnit(std::string_view adUnitId)
{
    // The SDK's demo publisher: every unit under it is a published test unit.
    return adUnitId.starts_with("ca-app-pub-3940256099942544/");
}

}  // namespace sq
