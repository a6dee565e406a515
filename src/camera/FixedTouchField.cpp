/*
 * Turns pointer presses into a per-frame drag that other components read from TouchDist while
 * Pressed is set. The pointer events open and close a press, and Update refreshes the drag in
 * between, from the touch list on a handheld and from the mouse position elsewhere. Losing
 * application focus also ends a press.
 */
#include "camera/FixedTouchField.h"

#include "platform/input/Input.h"

namespace sq {

void FixedTouchField::OnPointerDown(PointerEventData& eventData)
{
    // Cleared so that a reader sees no drag until Update has measured this press.
    TouchDist = {0, 0};
    Pressed = true;
    PointerId = eventData.pointerId;
    PointerOld = eventData.position;
}

void FixedTouchField::OnPointerUp(PointerEventData& /*eventData*/)
{
    TouchDist = {0, 0};
    Pressed = false;
}

void FixedTouchField::OnApplicationFocus(bool hasFocus)
{
    // TouchDist needs no clearing here: the next Update zeroes it once Pressed is false.
    if (!hasFocus) Pressed = false;
}

void FixedTouchField::Update()
{
    if (!Pressed) {
        TouchDist = {0, 0};
        return;
    }
    if (Input::deviceType() == DeviceType::Handheld) {
        // PointerId serves as an index into the current touch list, so it is range-checked before
        // each read. It drops by one per frame: id 2 with one touch left takes two frames to reach
        // index 0.
        if (PointerId >= 0 && PointerId < Input::touchCount()) {
            TouchDist = Input::GetTouch(PointerId).deltaPosition;
        } else if (PointerId >= Input::touchCount()) {
            // The touch list shrank under the finger: step down until it fits.
            --PointerId;
        }
        return;
    }
    const Vector2 mouse = Input::mousePosition();
    const Vector2 d = mouse - PointerOld;
    TouchDist = d;
    // The reference moves only when the horizontal direction flips. From x = 100, a move to 130
    // reports 30 and makes 130 the reference; going on to 150 reports 20, and to 170 reports 40.
    if (d.x > 0 && !increasing) {
        increasing = true;
        PointerOld = mouse;
    } else if (d.x < 0 && increasing) {
        increasing = false;
        PointerOld = mouse;
    }
}

Coroutine FixedTouchField::reset()
{
    co_await WaitForSeconds{0.1f};
    // Checked after the wait, because the finger may have lifted or the touch list shrunk in the
    // meantime.
    if (Pressed && PointerId >= 0 && PointerId < Input::touchCount()) {
        PointerOld = Input::GetTouch(PointerId).position;
    }
}

void FixedTouchField::Reflect(Reflector& r)
{
    r.Field("TouchDist", &FixedTouchField::TouchDist);
    r.Field("PointerOld", &FixedTouchField::PointerOld);
    r.Field("PointerId", &FixedTouchField::PointerId);
    r.Field("Pressed", &FixedTouchField::Pressed);
    r.Field("increasing", &FixedTouchField::increasing);
    r.Operation("resetC", &FixedTouchField::resetC);
}

}  // namespace sq
