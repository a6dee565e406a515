/*
 * Turns a pointer held on the control into a stick vector and moves the handle to match. Press and
 * drag both end in OnDrag, which measures the pointer against the background's screen rectangle
 * and stores the result in input; Horizontal and Vertical read it back, snapped if asked.
 * Releasing the pointer or disabling the component clears the input and centres the handle.
 */
#include "platform/ui/Joystick.h"

#include "platform/core/GameObject.h"
#include "platform/core/Mathf.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

void ReflectEnum(EnumReflector& r, AxisOptions*)
{
    r.Value("Both", AxisOptions::Both);
    r.Value("Horizontal", AxisOptions::Horizontal);
    r.Value("Vertical", AxisOptions::Vertical);
}

void Joystick::Reflect(Reflector& r)
{
    r.Field("background", &Joystick::background);
    r.Field("handle", &Joystick::handle);
    r.Field("axisOptions", &Joystick::axisOptions);
    r.Field("snapX", &Joystick::snapX);
    r.Field("snapY", &Joystick::snapY);
    r.Property("handleRange", &Joystick::HandleRange, &Joystick::SetHandleRange);
    r.Property("deadZone", &Joystick::DeadZone, &Joystick::SetDeadZone);
    r.Field("input", &Joystick::input);
}

void Joystick::SetHandleRange(float range)
{
    handleRange_ = range > 0 ? range : 0;
}

void Joystick::SetDeadZone(float zone)
{
    deadZone_ = Mathf::Clamp01(zone);
}

void Joystick::Awake()
{
    if (!background) background = GetComponent<RectTransform>();
}

float Joystick::Horizontal() const
{
    return snapX ? Snap(input.x, AxisOptions::Horizontal) : input.x;
}

float Joystick::Vertical() const
{
    return snapY ? Snap(input.y, AxisOptions::Vertical) : input.y;
}

float Joystick::Snap(float value, AxisOptions axis) const
{
    if (value == 0) return 0;
    // The angle is measured from straight up, 0 to 180 degrees. Input (0.3, 0.9) lies about 18
    // degrees off, so Horizontal gives 0 and Vertical 1; (0.6, 0.6) lies at 45 and both give 1.
    if (axisOptions == AxisOptions::Both) {
        // Within 22.5 degrees of an axis the other axis reads as zero.
        const float angle = Mathf::Acos(Mathf::Clamp(input.normalized().y, -1.0f, 1.0f)) * Mathf::Rad2Deg;
        if (axis == AxisOptions::Horizontal && (angle < 22.5f || angle > 157.5f)) return 0;
        if (axis == AxisOptions::Vertical && angle > 67.5f && angle < 112.5f) return 0;
    }
    return value > 0 ? 1.0f : -1.0f;
}

void Joystick::ResetInput()
{
    input = {};
    if (RectTransform* h = handle.get()) h->anchoredPosition = {};
}

void Joystick::OnDisable()
{
    // The event system drops a control disabled mid-press without sending it an up, so the stick
    // would stay deflected without this.
    ResetInput();
}

void Joystick::OnPointerDown(PointerEventData& e)
{
    OnDrag(e);
}

void Joystick::OnInitializePotentialDrag(PointerEventData& e)
{
    // Small movements count at once instead of waiting for the event system's pixel threshold.
    e.useDragThreshold = false;
}

void Joystick::OnDrag(PointerEventData& e)
{
    RectTransform* bg = background.get();
    if (!bg) return;
    const Rect screen = bg->GetScreenRect();
    const Vector2 radius = screen.size() * 0.5f;
    if (!(radius.x > 0) || !(radius.y > 0)) return;
    const Vector2 centre = screen.center();
    Vector2 pull{(e.position.x - centre.x) / radius.x, (e.position.y - centre.y) / radius.y};
    // Dropped before the length is taken, so the locked axis affects neither dead zone nor limit.
    if (axisOptions == AxisOptions::Horizontal) pull.y = 0;
    if (axisOptions == AxisOptions::Vertical) pull.x = 0;
    const float magnitude = pull.magnitude();
    if (magnitude > deadZone_) {
        // With a radius of 100, a pointer 150 to the right pulls 1.5 and is cut to 1.
        if (magnitude > 1) pull = pull / magnitude;
    } else {
        pull = {};
    }
    input = pull;
    if (RectTransform* h = handle.get()) {
        const Vector2 units = bg->rect().size() * 0.5f;
        h->anchoredPosition = {input.x * units.x * handleRange_, input.y * units.y * handleRange_};
    }
}

void Joystick::OnPointerUp(PointerEventData&)
{
    ResetInput();
}

}  // namespace sq
