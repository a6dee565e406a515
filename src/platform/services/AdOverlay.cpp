#include "platform/services/AdOverlay.h"

#include <algorithm>

namespace sq {

AdOverlay AdOverlay::Place(AdKind kind, std::string adUnitId, double shownAt, double now,
                           const AdNetworkProfile& profile, int width, int height)
{
    // Interstitials and app-open ads may be closed after a delay; a rewarded
    // ad once it has been watched; a banner's page at once.
    float delay = 0;
    if (kind == AdKind::Interstitial || kind == AdKind::AppOpen) delay = profile.interstitialCloseDelay;
    if (kind == AdKind::Rewarded) delay = profile.rewardedDuration;
    AdOverlay o;
    o.kind = kind;
    o.adUnitId = std::move(adUnitId);
    o.secondsUntilClose = static_cast<float>(std::max(0.0, shownAt + delay - now));
    o.closeX = static_cast<float>(width) - kCloseMargin - kCloseSize;
    o.closeY = static_cast<float>(height) - kCloseMargin - kCloseSize;
    return o;
}

bool AdOverlay::OnCloseButton(Vector2 p) const
{
    return p.x >= closeX && p.x <= closeX + closeSize && p.y >= closeY && p.y <= closeY + closeSize;
}

}  // namespace sq
