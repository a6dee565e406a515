/*
 * Keeps two sizes in the Display state of PlatformServices: what the display offers and what the
 * window uses. SetResolution changes only the second, bounded by the first, while SetDisplay sets
 * both, so the display has to be set before the resolution. The Configure functions parse text and
 * hand the values to the display setters; text they can't parse is logged and leaves the state as
 * it was.
 */
#include "platform/services/Screen.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "platform/core/Debug.h"
#include "platform/services/PlatformServices.h"

namespace sq {

namespace {

// The smallest resolution SetResolution grants (pixels), unless the display is smaller.
constexpr int kMinimumWidth = 320;
constexpr int kMinimumHeight = 180;

PlatformServices::Display& Display()
{
    return PlatformServices::current().display;
}

// Allows spaces around the number but nothing else: " 60 " gives 60, while "60Hz", an empty text
// and a number too large for int fail.
bool ParseInt(std::string_view s, int& out)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size();
}

}  // namespace

int Screen::width()
{
    return Display().width;
}
int Screen::height()
{
    return Display().height;
}
bool Screen::fullScreen()
{
    return Display().fullScreen;
}

Resolution Screen::currentResolution()
{
    const auto& d = Display();
    // The first rate counts as the current one; 60 stands in only for an empty list.
    return {d.displayWidth, d.displayHeight, d.refreshRates.empty() ? 60 : d.refreshRates.front()};
}

std::vector<Resolution> Screen::resolutions()
{
    const auto& d = Display();
    std::vector<Resolution> out;
    for (int rate : d.refreshRates)
        out.push_back({d.displayWidth, d.displayHeight, rate});
    return out;
}

void Screen::SetResolution(int width, int height, bool fullScreen)
{
    SetResolution(width, height, fullScreen, 0);
}

void Screen::SetResolution(int width, int height, bool fullScreen, int /*preferredRefreshRate*/)
{
    if (width <= 0 || height <= 0) {
        Debug::LogError("Screen.SetResolution: refused " + std::to_string(width) + "x" +
                        std::to_string(height));
        return;
    }
    auto& d = Display();
    // The size comes from a file the player can edit: the display offers no
    // more than its own size, and a sliver of a window is no game either.
    const int w = std::clamp(width, std::min(kMinimumWidth, d.displayWidth), d.displayWidth);
    // On a 1280x720 display, 100x2000 becomes 320x720. On a display 160 high the lower bound is
    // 160 as well, since clamp needs a lower bound no greater than the upper.
    const int h = std::clamp(height, std::min(kMinimumHeight, d.displayHeight), d.displayHeight);
    if (w != width || h != height) {
        Debug::LogWarning("Screen.SetResolution: " + std::to_string(width) + "x" + std::to_string(height) +
                          " is not offered by the " + std::to_string(d.displayWidth) + "x" +
                          std::to_string(d.displayHeight) + " display; using " + std::to_string(w) + "x" +
                          std::to_string(h));
    }
    d.width = w;
    d.height = h;
    d.fullScreen = fullScreen;
}

bool Screen::overlayShown()
{
    return Display().overlays > 0;
}

void Screen::SetDisplay(int width, int height)
{
    if (width <= 0 || height <= 0) {
        Debug::LogError("Screen: display size " + std::to_string(width) + "x" + std::to_string(height) +
                        " refused");
        return;
    }
    auto& d = Display();
    // The window takes the new display size too, so it can't stay larger than a display that
    // shrank; a size from an earlier SetResolution is overwritten.
    d.displayWidth = d.width = width;
    d.displayHeight = d.height = height;
}

void Screen::SetDisplayRefreshRates(std::vector<int> rates)
{
    std::erase_if(rates, [](int r) { return r <= 0; });
    if (rates.empty()) {
        Debug::LogError("Screen: a display needs at least one refresh rate; keeping the old ones");
        return;
    }
    Display().refreshRates = std::move(rates);
}

bool Screen::ConfigureDisplay(std::string_view size)
{
    // For "1920x1080" the split is at 4, giving 1920 and 1080; a second x stays in the height part
    // and makes ParseInt fail.
    const size_t x = size.find_first_of("xX");
    int w = 0, h = 0;
    if (x == std::string_view::npos || !ParseInt(size.substr(0, x), w) || !ParseInt(size.substr(x + 1), h) ||
        w <= 0 || h <= 0) {
        Debug::LogError("Screen: expected WIDTHxHEIGHT, got '" + std::string(size) + "'");
        return false;
    }
    SetDisplay(w, h);
    return true;
}

bool Screen::ConfigureRefreshRates(std::string_view list)
{
    // Collected locally, so an error halfway through the list keeps the old rates.
    std::vector<int> rates;
    while (!list.empty()) {
        const size_t comma = list.find(',');
        int rate = 0;
        // With no comma left, npos makes substr take the whole rest.
        if (!ParseInt(list.substr(0, comma), rate) || rate <= 0) {
            Debug::LogError("Screen: expected refresh rates like 60,90,120, got '" + std::string(list) + "'");
            return false;
        }
        rates.push_back(rate);
        if (comma == std::string_view::npos) break;
        // A trailing comma leaves the list empty here, so "60," ends the loop with just 60, while
        // "60,,90" fails on the empty item.
        list.remove_prefix(comma + 1);
    }
    if (rates.empty()) {
        Debug::LogError("Screen: no refresh rates given");
        return false;
    }
    SetDisplayRefreshRates(std::move(rates));
    return true;
}

}  // namespace sq
