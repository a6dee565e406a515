/*
 * Works out how a canvas scales, sorts and shows from its place in the transform hierarchy.
 * Nothing is cached: every query climbs the parents again, so a reparented canvas or a changed
 * field counts from the next call. Scale comes from the topmost canvas alone, while visibility
 * depends on all the canvases on the way up.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/reflect/TypeInfo.h"
#include "platform/services/Screen.h"

namespace sq {

void ReflectEnum(EnumReflector& r, CanvasScaleMode*)
{
    r.Value("ConstantPixelSize", CanvasScaleMode::ConstantPixelSize);
    r.Value("ScaleWithScreenSize", CanvasScaleMode::ScaleWithScreenSize);
    r.Value("ScaleWithShorterSide", CanvasScaleMode::ScaleWithShorterSide);
}

void Canvas::Reflect(Reflector& r)
{
    r.Field("sortingOrder", &Canvas::sortingOrder);
    r.Field("overrideSorting", &Canvas::overrideSorting);
    r.Field("scaleMode", &Canvas::scaleMode);
    r.Field("scaleFactor", &Canvas::scaleFactor);
    r.Field("referenceResolution", &Canvas::referenceResolution);
    r.Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
}

Canvas* Canvas::rootCanvas() const
{
    // Each canvas found higher up replaces the last, so the topmost wins. A canvas on no object is
    // its own root.
    Canvas* root = const_cast<Canvas*>(this);
    if (!attached()) return root;
    for (Transform* t = transform().parent(); t; t = t->parent()) {
        if (Canvas* c = t->gameObject().GetComponent<Canvas>()) root = c;
    }
    return root;
}

float Canvas::effectiveScale() const
{
    const Canvas* root = rootCanvas();
    if (root->scaleMode == CanvasScaleMode::ConstantPixelSize)
        return root->scaleFactor > 0 ? root->scaleFactor : 1;
    const Vector2 ref = root->referenceResolution;
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // sizes.
    if (!(ref.x > 0) || !(ref.y > 0)) return 1;
    if (root->scaleMode == CanvasScaleMode::ScaleWithShorterSide) {
        const float screen = static_cast<float>(std::min(Screen::width(), Screen::height()));
        // With an 800x600 reference, a 1080x1920 screen gives 1080 / 600 = 1.8, and so does
        // 1920x1080.
        return screen > 0 ? screen / std::min(ref.x, ref.y) : 1;
    }
    // Matching in log space keeps a screen twice as wide and half as tall
    // at scale 1 for a match of 0.5, as a designer expects.
    const float w = std::log2(static_cast<float>(Screen::width()) / ref.x);
    const float h = std::log2(static_cast<float>(Screen::height()) / ref.y);
    const float m = root->matchWidthOrHeight < 0   ? 0
                    : root->matchWidthOrHeight > 1 ? 1
                                                   : root->matchWidthOrHeight;
    // For 800x600 on a 1600x600 screen, w is 1 and h is 0: match 0 gives scale 2, match 1 gives 1.
    return std::exp2(w + (h - w) * m);
}

int32_t Canvas::effectiveSortingOrder() const
{
    if (!attached()) return sortingOrder;
    for (Transform* t = &transform(); t; t = t->parent()) {
        Canvas* c = t->gameObject().GetComponent<Canvas>();
        if (!c) continue;
        // A nested canvas that does not override is passed over: with order 9 under a root of
        // order 5 it sorts by 5.
        if (c->overrideSorting || !t->parent()) return c->sortingOrder;
        if (c->isRootCanvas()) return c->sortingOrder;
    }
    return sortingOrder;
}

bool Canvas::IsShown() const
{
    if (!attached() || !gameObject().activeInHierarchy()) return false;
    for (Transform* t = &transform(); t; t = t->parent()) {
        // Goes through all components because one object may carry several canvases, and a single
        // disabled one hides everything below it.
        for (const auto& c : t->gameObject().components()) {
            if (auto* canvas = dynamic_cast<Canvas*>(c.get()); canvas && !canvas->enabled()) return false;
        }
    }
    return true;
}

}  // namespace sq
