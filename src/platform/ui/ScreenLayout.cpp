/*
 * Placement is worked out from the root down: PlacementOf recurses to the parent, then applies the
 * element's own anchors, pivot and scale to the parent's result. The screen rectangle and the
 * screen-to-local conversion are both derived from that placement. Each recursive answer is kept
 * in a map keyed by the transform's address, so changes made after the first question are not
 * seen.
 */
#include "platform/ui/ScreenLayout.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/reflect/TypeInfo.h"
#include "platform/services/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace sq {

namespace {
// By reflected type, not dynamic_cast: a raycast asks this of every object
// above every graphic, and a cast through the controls' many bases costs
// far more than following a few type pointers.
template <class T>
const T* Find(const GameObject& go)
{
    static const TypeInfo& wanted = TypeOf<T>();
    for (const auto& c : go.components()) {
        if (c->attached() && c->type().IsA(wanted)) return static_cast<const T*>(c.get());
    }
    return nullptr;
}
}  // namespace

// Disabled canvases count as well; CanvasesEnabled is the one that looks at the enabled flag.
bool ScreenLayout::UnderCanvas(const Transform& t)
{
    if (auto it = underCanvas_.find(&t); it != underCanvas_.end()) return it->second;
    const bool under = Find<Canvas>(t.gameObject()) || (t.parent() && UnderCanvas(*t.parent()));
    underCanvas_.emplace(&t, under);
    return under;
}

bool ScreenLayout::CanvasesEnabled(const Transform& t)
{
    if (auto it = enabled_.find(&t); it != enabled_.end()) return it->second;
    // With no canvas on the way up the answer is true. Every component is checked, so one disabled
    // canvas on the object is enough to turn it off.
    bool on = !t.parent() || CanvasesEnabled(*t.parent());
    static const TypeInfo& canvasType = TypeOf<Canvas>();
    for (const auto& c : t.gameObject().components()) {
        if (c->attached() && c->type().IsA(canvasType) && !c->enabled()) on = false;
    }
    enabled_.emplace(&t, on);
    return on;
}

const ScreenLayout::Placement& ScreenLayout::PlacementOf(const Transform& t)
{
    if (auto it = placements_.find(&t); it != placements_.end()) return it->second;
    Placement p;
    const GameObject& go = t.gameObject();
    const Vector2 screen{static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    const Canvas* canvas = Find<Canvas>(go);
    // Only the topmost canvas takes this branch; a nested one is laid out below like any other
    // element.
    if (canvas && !(t.parent() && UnderCanvas(*t.parent()))) {
        // A root canvas covers the screen, centred, whatever its own layout says.
        const float s = canvas->effectiveScale();
        // A 1920x1080 screen at scale 2 gives 960x540 units: offset (960, 540) and a local
        // rectangle from (-480, -270) to (480, 270).
        const Vector2 units = screen / s;
        p = {screen * 0.5f, {s, s}, Rect{-units.x * 0.5f, -units.y * 0.5f, units.x, units.y}};
    } else if (!t.parent()) {
        p = {{0, 0}, {1, 1}, Rect{0, 0, screen.x, screen.y}};
    } else {
        const Placement parent = PlacementOf(*t.parent());
        const RectTransform* rt = Find<RectTransform>(go);
        if (!rt) {
            // The parent's origin and scale are taken over whole, so this object's own localScale
            // has no effect on the layout.
            p = parent;
        } else {
            const Rect& pr = parent.local;
            const Vector2 aMin{pr.x + pr.width * rt->anchorMin.x, pr.y + pr.height * rt->anchorMin.y};
            const Vector2 aMax{pr.x + pr.width * rt->anchorMax.x, pr.y + pr.height * rt->anchorMax.y};
            const Vector2 span = aMax - aMin;
            // Under that canvas, with both anchors at 0.5, the span is zero and an
            // anchoredPosition of (10, 20) puts the pivot at (10, 20).
            const Vector2 pivotAt{aMin.x + span.x * rt->pivot.x + rt->anchoredPosition.x,
                                  aMin.y + span.y * rt->pivot.y + rt->anchoredPosition.y};
            // Equal anchors make sizeDelta the whole size; anchors from 0 to 1 make it a margin,
            // so -20 in a parent 960 wide gives 940.
            const Vector2 size = span + rt->sizeDelta;
            const Vector3 ls = t.localScale();
            // The pivot is moved by the parent's scale alone, so the element's own scale grows it
            // around a fixed pivot. Here (10, 20) lands on pixel (980, 580).
            p.offset = {parent.offset.x + parent.scale.x * pivotAt.x,
                        parent.offset.y + parent.scale.y * pivotAt.y};
            p.scale = {parent.scale.x * ls.x, parent.scale.y * ls.y};
            p.local = Rect{-size.x * rt->pivot.x, -size.y * rt->pivot.y, size.x, size.y};
        }
    }
    // The reference stays good while more entries are added, since an unordered_map does not move
    // its elements, but it ends with this ScreenLayout.
    return placements_.emplace(&t, p).first->second;
}

Rect ScreenLayout::ScreenRectOf(const Transform& t)
{
    const Placement& p = PlacementOf(t);
    const Vector2 a{p.offset.x + p.scale.x * p.local.x, p.offset.y + p.scale.y * p.local.y};
    const Vector2 b{p.offset.x + p.scale.x * p.local.xMax(), p.offset.y + p.scale.y * p.local.yMax()};
    // A negative scale mirrors the element; its rectangle is the same area.
    return Rect::MinMax({std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)});
}

Vector2 ScreenLayout::ScreenToLocal(const Transform& t, Vector2 screenPoint)
{
    const Placement& p = PlacementOf(t);
    // An axis scaled to zero has no inverse; dividing by 1 keeps the result finite. Otherwise this
    // undoes the placement: with offset 980 and scale 2, pixel 1080 gives 50.
    const float sx = p.scale.x != 0 ? p.scale.x : 1;
    const float sy = p.scale.y != 0 ? p.scale.y : 1;
    return {(screenPoint.x - p.offset.x) / sx, (screenPoint.y - p.offset.y) / sy};
}

}  // namespace sq
