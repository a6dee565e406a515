#pragma once

#include "platform/core/Component.h"
#include "platform/core/Vector2.h"
#include "platform/ui/Rect.h"

namespace sq {

class Reflector;
class Transform;

// The placement of a user-interface element inside its parent's rectangle:
// anchors (fractions of the parent), a pivot (a fraction of itself), the
// pivot's offset from the anchors and the size beyond the anchors' span, in
// canvas units. The object's transform scale (x, y) scales it about its
// pivot; rotation is not part of the layout. An object under a canvas
// without a RectTransform fills its parent.
class RectTransform : public Component {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition;
    Vector2 sizeDelta{100, 100};

    static void Reflect(Reflector& r);

    // Its own rectangle in canvas units, with the origin at the pivot.
    Rect rect() const;
    // Where it is on the screen, in pixels (origin at the bottom left).
    Rect GetScreenRect() const { return ScreenRectOf(transform()); }

    // The screen rectangle of any object: its RectTransform's, else its
    // parent's; outside every canvas, the whole screen.
    static Rect ScreenRectOf(const Transform& t);
    // A screen point in `t`'s own canvas-unit coordinates (origin at its pivot).
    static Vector2 ScreenToLocal(const Transform& t, Vector2 screenPoint);
};

}  // namespace sq
