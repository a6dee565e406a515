#pragma once

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Coroutine.h"
#include "platform/core/Vector2.h"
#include "platform/reflect/TypeInfo.h"
#include "platform/ui/PointerHandlers.h"

namespace sq {

// The HUD area the player drags over to turn the camera; TouchDist is this
// frame's drag in screen pixels (on a phone the finger's last movement, with
// a mouse the offset from a reference that resets when the drag turns).
class FixedTouchField : public Component, public IPointerDownHandler, public IPointerUpHandler {
public:
    Vector2 TouchDist;
    Vector2 PointerOld;
    bool Pressed = false;

    static void Reflect(Reflector& r);

    void Update() override;
    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnApplicationFocus(bool hasFocus) override;

    void resetC() { Pressed = false; }
    // After 0.1 s, the pressing finger's position becomes the reference.
    Coroutine reset();

protected:
    int32_t PointerId = 0;

private:
    bool increasing = false;
};

}  // namespace sq
