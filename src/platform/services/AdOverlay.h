#pragma once

#include <string>

#include "platform/core/Vector2.h"
#include "platform/services/AdKind.h"
#include "platform/services/AdNetworkProfile.h"

namespace sq {

// The geometry of a full-screen ad's overlay as the window backend draws
// it: the whole screen, with a close button in the top right corner that
// shows once the ad may be closed (screen pixels, bottom-left origin).
struct AdOverlay {
    static constexpr float kCloseSize = 64;    // pixels
    static constexpr float kCloseMargin = 16;  // pixels from the screen's edges

    AdKind kind = AdKind::Interstitial;
    std::string adUnitId;
    float secondsUntilClose = 0;  // 0: the close button shows
    float closeX = 0, closeY = 0, closeSize = kCloseSize;

    // The overlay of an ad of `kind` shown at `shownAt`, at `now` (SDK clock,
    // seconds), on a screen of `width` x `height` pixels.
    static AdOverlay Place(AdKind kind, std::string adUnitId, double shownAt, double now,
                           const AdNetworkProfile& profile, int width, int height);
    bool OnCloseButton(Vector2 position) const;
};

}  // namespace sq
