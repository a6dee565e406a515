#pragma once

#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/ui/Rect.h"

namespace sq {

class Canvas;
class Reflector;

// Something drawn on a canvas: a colour and whether pointers can hit it.
// What is drawn is `color` times the tint that the control owning it fades
// in (its colour transitions), in real time, unaffected by the time scale.
class Graphic : public Component {
public:
    Color color = Color::white();
    bool raycastTarget = true;

    static void Reflect(Reflector& r);

    void OnEnable() override;
    void OnDisable() override;

    // The nearest canvas above (or on) this object; null outside every canvas.
    Canvas* canvas() const;
    Rect GetScreenRect() const;
    // Drawn: enabled on an active object under a shown canvas.
    bool IsShown() const;

    // Fades the tint towards `target` over `duration` real seconds (at once for 0).
    void CrossFadeColor(Color target, float duration);
    // Fades the drawn alpha (a toggle's checkmark) the same way.
    void CrossFadeAlpha(float alpha, float duration);
    Color tint() const { return tint_; }
    float alpha() const { return alpha_; }
    Color drawColor() const;

    // The event system advances the fades once per frame.
    void AdvanceFades(float unscaledDt);

private:
    struct Fade {
        Color from, to;
        float elapsed = 0, duration = 0;  // duration 0: idle
    };
    Color tint_ = Color::white();
    float alpha_ = 1;
    Fade tintFade_, alphaFade_;
};

}  // namespace sq
