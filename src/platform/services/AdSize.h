#pragma once

namespace sq {

// A banner's size in density-independent pixels.
struct AdSize {
    int width = 320;
    int height = 50;

    static constexpr AdSize Banner() { return {320, 50}; }
    static constexpr AdSize MediumRectangle() { return {300, 250}; }
};

constexpr bool operator==(AdSize a, AdSize b)
{
    return a.width == b.width && a.height == b.height;
}

}  // namespace sq
