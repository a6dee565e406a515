/*
 * Sizes a banner by the screen's shorter side, caps it to the screen, then picks its corner from
 * three columns and three rows. On a 1080x1920 screen a dp is 3 pixels, so a 320x50 banner becomes
 * 960x150, and at Top its corner is at 60, 1770.
 */
#include "platform/services/AdBanner.h"

#include <algorithm>

namespace sq {

AdBanner AdBanner::Place(AdSize size, AdPosition position, int screenWidth, int screenHeight)
{
    // A zero or negative screen size counts as one pixel, so the caps below stay positive.
    const float w = static_cast<float>(std::max(screenWidth, 1)), h = static_cast<float>(std::max(screenHeight, 1));
    // Never under one pixel per dp, and never wider than the screen.
    const float perDp = std::max(1.0f, std::min(w, h) / kReferenceShorterSide);
    AdBanner b;
    b.size = size;
    b.position = position;
    b.width = std::min(static_cast<float>(size.width) * perDp, w);
    b.height = std::min(static_cast<float>(size.height) * perDp, h);
    const float left = 0, centre = (w - b.width) * 0.5f, right = w - b.width;
    const float bottom = 0, middle = (h - b.height) * 0.5f, top = h - b.height;
    switch (position) {
        case AdPosition::Top: b.x = centre, b.y = top; break;
        case AdPosition::Bottom: b.x = centre, b.y = bottom; break;
        case AdPosition::TopLeft: b.x = left, b.y = top; break;
        case AdPosition::TopRight: b.x = right, b.y = top; break;
        case AdPosition::BottomLeft: b.x = left, b.y = bottom; break;
        case AdPosition::BottomRight: b.x = right, b.y = bottom; break;
        case AdPosition::Center: b.x = centre, b.y = middle; break;
    }
    return b;
}

}  // namespace sq
