/*
 * Maps window points to screen pixels, scaling each axis and flipping y.
 */
#include "platform/input/PointerSpace.h"

namespace sq {

namespace {

Vector2 Scale(Vector2Int window, Vector2Int screen)
{
    if (window.x <= 0 || window.y <= 0) return {0, 0};
    return {static_cast<float>(screen.x) / static_cast<float>(window.x),
            static_cast<float>(screen.y) / static_cast<float>(window.y)};
}

}  // namespace

Vector2 PointerSpace::FromWindow(Vector2 windowPoint, Vector2Int window, Vector2Int screen)
{
    const Vector2 s = Scale(window, screen);
    // With an 800x600 window and a 400x300 screen, (200, 150) becomes (100, 225).
    return {windowPoint.x * s.x, (static_cast<float>(window.y) - windowPoint.y) * s.y};
}

}  // namespace sq
