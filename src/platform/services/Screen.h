#pragma once

#include <string_view>
#include <vector>

#include "platform/services/Resolution.h"

namespace sq {

// The screen the game draws to and the display behind it. Headless, the
// display is what the app's options say (--screen, --refresh-rates); the
// default is a 1280x720 display at 60 Hz. All of it is main-thread state of
// the running engine.
class Screen {
public:
    // The game's drawing size in pixels (what the user interface lays out in).
    static int width();
    static int height();
    static bool fullScreen();
    // The display's current mode.
    static Resolution currentResolution();
    // Every mode the display reports, one per refresh rate, in the platform's order.
    static std::vector<Resolution> resolutions();

    // Sizes of zero or less are refused with a log line; others are clamped,
    // with a warning, between 320x180 and the display's own size.
    static void SetResolution(int width, int height, bool fullScreen);
    static void SetResolution(int width, int height, bool fullScreen, int preferredRefreshRate);

    // True while a system overlay (a full-screen ad) covers the game: the
    // user interface then takes no pointer input.
    static bool overlayShown();

    // Device configuration (app options, console): the display's size, which
    // also becomes the drawing size, and its refresh rates.
    static void SetDisplay(int width, int height);
    static void SetDisplayRefreshRates(std::vector<int> rates);
    // "1920x1080" and "60,90,120"; false with a log line if malformed.
    static bool ConfigureDisplay(std::string_view size);
    static bool ConfigureRefreshRates(std::string_view list);
};

}  // namespace sq
