#pragma once

#include "platform/core/Vector2.h"
#include "platform/services/AdPosition.h"
#include "platform/services/AdSize.h"

namespace sq {

// Where a loaded, visible banner sits on the screen, for the window backend
// to draw (screen pixels, bottom-left origin). Banners are sized in
// density-independent pixels; a phone-sized screen (360 dp on its shorter
// side) sets how many pixels one is.
struct AdBanner {
    static constexpr float kReferenceShorterSide = 360;  // dp across a phone's shorter side

    AdSize size;
    AdPosition position = AdPosition::Bottom;
    float x = 0, y = 0, width = 0, height = 0;

    // The banner of `size` at `position` on a screen of `screenWidth` x `screenHeight` pixels.
    static AdBanner Place(AdSize size, AdPosition position, int screenWidth, int screenHeight);
    bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
};

}  // namespace sq
