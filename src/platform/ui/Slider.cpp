/*
 * Turns a press, a drag, a call from code or a scene value into one number inside the range, and
 * shows it by moving anchors. A pointer position becomes a fraction of the track, the fraction
 * becomes a value, and Set is the one place that stores it and tells the listeners. The range
 * setters redraw once more themselves, because Set stops early when the value has not moved.
 */
#include "platform/ui/Slider.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

void ReflectEnum(EnumReflector& r, SliderDirection*)
{
    r.Value("LeftToRight", SliderDirection::LeftToRight);
    r.Value("RightToLeft", SliderDirection::RightToLeft);
    r.Value("BottomToTop", SliderDirection::BottomToTop);
    r.Value("TopToBottom", SliderDirection::TopToBottom);
}

void Slider::Reflect(Reflector& r)
{
    r.Base<Selectable>();
    r.Field("fillRect", &Slider::fillRect);
    r.Field("handleRect", &Slider::handleRect);
    r.Field("direction", &Slider::direction);
    r.Property("minValue", &Slider::minValue, &Slider::setMinValue);
    r.Property("maxValue", &Slider::maxValue, &Slider::setMaxValue);
    r.Property("wholeNumbers", &Slider::wholeNumbers, &Slider::setWholeNumbers);
    // The setter clamps to the range in force at that moment, so the range has to be in place
    // first: 50 written while the maximum is still 1 is stored as 1.
    r.Property("value", &Slider::value, &Slider::SetValueWithoutNotify);
    r.Property("onValueChanged", &Slider::changeCalls, &Slider::setChangeCalls);
}

float Slider::Clamp(float v) const
{
    // The bounds may come the wrong way round: 10 to 0 clamps like 0 to 10.
    const float lo = std::min(minValue_, maxValue_), hi = std::max(minValue_, maxValue_);
    if (!(v >= lo)) v = lo;  // NaN lands on the minimum
    if (v > hi) v = hi;
    if (wholeNumbers_) v = std::round(v);
    return v;
}

// Changing the range keeps the value inside it, quietly: the range is the
// control's set-up, not the player's doing.
void Slider::setMinValue(float v)
{
    minValue_ = v;
    Set(value_, false);
    // Needed even when the value stays put: 5 in 0 to 10 sits at 0.5, but once the minimum is 4 it
    // sits at 1/6.
    UpdateVisuals();
}

void Slider::setMaxValue(float v)
{
    maxValue_ = v;
    Set(value_, false);
    UpdateVisuals();
}

void Slider::setWholeNumbers(bool v)
{
    wholeNumbers_ = v;
    Set(value_, false);
    UpdateVisuals();
}

void Slider::setValue(float v)
{
    Set(v, true);
}

void Slider::SetValueWithoutNotify(float v)
{
    Set(v, false);
}

void Slider::Set(float v, bool notify)
{
    v = Clamp(v);
    // Compared after clamping, so asking for 12 on a 0 to 10 slider already at 10 notifies nobody.
    if (v == value_) return;
    value_ = v;
    UpdateVisuals();
    // Last, so a listener that reads the slider finds the new value and anchors in place.
    if (notify) onValueChanged.InvokeFrom(this, value_);
}

float Slider::normalizedValue() const
{
    // An empty range would divide by zero.
    if (minValue_ == maxValue_) return 0;
    return (value_ - minValue_) / (maxValue_ - minValue_);
}

void Slider::setNormalizedValue(float t)
{
    setValue(minValue_ + (maxValue_ - minValue_) * t);
}

void Slider::OnEnable()
{
    Selectable::OnEnable();
    UpdateVisuals();
}

void Slider::UpdateVisuals()
{
    const float t = normalizedValue();
    const bool horizontal =
        direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft;
    const bool reversed =
        direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    const int axis = horizontal ? 0 : 1;
    auto set = [](Vector2& v, int a, float x) { (a == 0 ? v.x : v.y) = x; };
    if (RectTransform* fill = fillRect.get()) {
        // Only the anchors along the slider's own axis change. At 0.25 the fill spans 0 to 0.25,
        // or 0.75 to 1 when reversed.
        Vector2 lo = fill->anchorMin, hi = fill->anchorMax;
        set(lo, axis, reversed ? 1 - t : 0);
        set(hi, axis, reversed ? 1 : t);
        fill->anchorMin = lo;
        fill->anchorMax = hi;
    }
    if (RectTransform* handle = handleRect.get()) {
        Vector2 lo = handle->anchorMin, hi = handle->anchorMax;
        const float at = reversed ? 1 - t : t;
        set(lo, axis, at);
        set(hi, axis, at);
        handle->anchorMin = lo;
        handle->anchorMax = hi;
    }
}

void Slider::FollowPointer(const PointerEventData& e)
{
    // The track is the area the handle (else the fill) moves in.
    const Transform* track = &transform();
    if (RectTransform* h = handleRect.get(); h && h->transform().parent())
        track = h->transform().parent();
    else if (RectTransform* f = fillRect.get(); f && f->transform().parent())
        track = f->transform().parent();
    const Rect r = RectTransform::ScreenRectOf(*track);
    const bool horizontal =
        direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft;
    const float extent = horizontal ? r.width : r.height;
    if (!(extent > 0)) return;
    // With a track from x 100, 200 wide, a pointer at 260 and a grip of 10, the handle's centre
    // belongs at 250: t is 0.75, or 0.25 right to left.
    const Vector2 at = e.position - grip_;
    float t = horizontal ? (at.x - r.x) / extent : (at.y - r.y) / extent;
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    if (direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom) t = 1 - t;
    setNormalizedValue(t);
}

void Slider::OnPointerDown(PointerEventData& e)
{
    Selectable::OnPointerDown(e);
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    // Drops the grip of an earlier press, so a press beside the handle centres it on the pointer.
    grip_ = {};
    if (RectTransform* h = handleRect.get(); h && h->gameObject().activeInHierarchy()) {
        const Rect handle = RectTransform::ScreenRectOf(h->transform());
        if (handle.Contains(e.position)) {
            grip_ = e.position - handle.center();
            return;
        }
    }
    FollowPointer(e);
}

void Slider::OnInitializePotentialDrag(PointerEventData& e)
{
    e.useDragThreshold = false;
}

void Slider::OnDrag(PointerEventData& e)
{
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    FollowPointer(e);
}

}  // namespace sq
