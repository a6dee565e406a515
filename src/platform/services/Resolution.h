#pragma once

namespace sq {

// A display mode: size in pixels and refresh rate in hertz.
struct Resolution {
    int width = 0;
    int height = 0;
    int refreshRate = 60;
};

constexpr bool operator==(const Resolution& a, const Resolution& b)
{
    return a.width == b.width && a.height == b.height && a.refreshRate == b.refreshRate;
}

}  // namespace sq
