#include "platform/services/AdNetwork.h"

#include <algorithm>

#include "platform/services/AdRuntime.h"
#include "platform/services/PlatformServices.h"

namespace sq {

void AdNetwork::SetProfile(const AdNetworkProfile& profile)
{
    AdRuntime::Current().profile = profile;
}

AdNetworkProfile AdNetwork::profile()
{
    return AdRuntime::Current().profile;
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
    AdRuntime::Current().FailNextLoad(kind);
}

void AdNetwork::SetOffline(bool offline)
{
    AdRuntime::Current().networkOffline = offline;
}

void AdNetwork::FollowDeviceReachability()
{
    AdRuntime::Current().networkOffline.reset();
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
    float delay = 0;
    if (showing.kind == AdKind::Interstitial || showing.kind == AdKind::AppOpen)
        delay = ads.profile.interstitialCloseDelay;
    if (showing.kind == AdKind::Rewarded) delay = ads.profile.rewardedDuration;
    const float left = static_cast<float>(std::max(0.0, showing.shownAt + delay - ads.Now()));
    const float size = 64, margin = 16;
    return Overlay{showing.kind, showing.adUnitId, left, d.width - margin - size, d.height - margin - size,
                   size};
}

bool AdNetwork::HandleOverlayPointer(Vector2 position)
{
    const auto o = overlay();
    if (!o) return false;
    const bool onClose = position.x >= o->closeX && position.x <= o->closeX + o->closeSize &&
                         position.y >= o->closeY && position.y <= o->closeY + o->closeSize;
    if (onClose && o->secondsUntilClose <= 0) CloseFullScreenAd();
    return true;
}

bool AdNetwork::IsTestAdUnit(std::string_view adUnitId)
{
    // The SDK's demo publisher: every unit under it is a published test unit.
    return adUnitId.starts_with("ca-app-pub-3940256099942544/");
}

}  // namespace sq
