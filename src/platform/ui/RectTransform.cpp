/*
 * Each layout query here builds a fresh ScreenLayout, so the answer follows the current transforms
 * but walks up the parents every time. Code asking about many elements at once does better to
 * share one ScreenLayout.
 */
#include "platform/ui/RectTransform.h"

#include "platform/core/GameObject.h"
#include "platform/reflect/TypeInfo.h"
#include "platform/ui/ScreenLayout.h"

namespace sq {

void RectTransform::Reflect(Reflector& r)
{
    r.Field("anchorMin", &RectTransform::anchorMin);
    r.Field("anchorMax", &RectTransform::anchorMax);
    r.Field("pivot", &RectTransform::pivot);
    r.Field("anchoredPosition", &RectTransform::anchoredPosition);
    r.Field("sizeDelta", &RectTransform::sizeDelta);
}

Rect RectTransform::rect() const
{
    // Without an object there is no parent to measure, so the anchors' span counts as zero: the
    // defaults give (-50, -50, 100, 100).
    if (!attached()) return Rect{-sizeDelta.x * pivot.x, -sizeDelta.y * pivot.y, sizeDelta.x, sizeDelta.y};
    return ScreenLayout().PlacementOf(transform()).local;
}

Rect RectTransform::ScreenRectOf(const Transform& t)
{
    return ScreenLayout().ScreenRectOf(t);
}

Vector2 RectTransform::ScreenToLocal(const Transform& t, Vector2 screenPoint)
{
    return ScreenLayout().ScreenToLocal(t, screenPoint);
}

}  // namespace sq
