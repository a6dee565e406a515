#pragma once

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Vector2.h"
#include "platform/ui/PointerHandlers.h"
#include "platform/ui/RectTransform.h"

namespace sq {

class EnumReflector;
class Reflector;

enum class AxisOptions : int32_t { Both, Horizontal, Vertical };
void ReflectEnum(EnumReflector& r, AxisOptions*);

// The on-screen stick. A pointer pressed on it pulls the handle towards the
// pointer; the input is the pull as a fraction of the background's radius,
// in -1..1 on each axis, zero inside the dead zone, and back to zero when
// the pointer is lifted, or when the stick is disabled or hidden mid-drag
// (a pause, a panel change), so nothing walks by itself after a resume.
class Joystick : public Component,
                 public IPointerDownHandler,
                 public IInitializePotentialDragHandler,
                 public IDragHandler,
                 public IPointerUpHandler {
public:
    Ref<RectTransform> background;  // none: this object's rectangle
    Ref<RectTransform> handle;
    AxisOptions axisOptions = AxisOptions::Both;
    bool snapX = false;  // report -1, 0 or 1 only
    bool snapY = false;
    Vector2 input;  // the stick's value

    static void Reflect(Reflector& r);

    float Horizontal() const;
    float Vertical() const;
    Vector2 Direction() const { return {Horizontal(), Vertical()}; }

    // How far the handle travels, in background radii (0 or more).
    float HandleRange() const { return handleRange_; }
    void SetHandleRange(float range);
    // Pulls shorter than this fraction of the radius read as zero (0..1).
    float DeadZone() const { return deadZone_; }
    void SetDeadZone(float zone);

    void ResetInput();

    void Awake() override;
    void OnDisable() override;
    void OnPointerDown(PointerEventData& e) override;
    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;

private:
    float Snap(float value, AxisOptions axis) const;

    float handleRange_ = 1;
    float deadZone_ = 0;
};

}  // namespace sq
