#pragma once

#include <unordered_map>

#include "platform/core/Vector2.h"
#include "platform/ui/Rect.h"

namespace sq {

class Transform;

// Screen placement of user-interface elements, worked out once per object
// for one query: a raycast over hundreds of graphics shares their parents'
// work instead of walking up from each. Valid only while nothing moves, so
// it lives no longer than the query.
class ScreenLayout {
public:
    // How an object's own coordinates (canvas units, origin at its pivot)
    // map to the screen: screen = offset + scale * local.
    struct Placement {
        Vector2 offset;
        Vector2 scale{1, 1};
        Rect local;  // its rectangle in its own coordinates
    };

    const Placement& PlacementOf(const Transform& t);
    Rect ScreenRectOf(const Transform& t);
    Vector2 ScreenToLocal(const Transform& t, Vector2 screenPoint);
    // Under (or on) a canvas.
    bool UnderCanvas(const Transform& t);
    // Every canvas on it and above it is enabled.
    bool CanvasesEnabled(const Transform& t);

private:
    std::unordered_map<const Transform*, Placement> placements_;
    std::unordered_map<const Transform*, bool> underCanvas_, enabled_;
};

}  // namespace sq
