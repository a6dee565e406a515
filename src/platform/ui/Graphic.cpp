/*
 * Ties a canvas element to the event system while it is enabled and works out its drawn colour.
 * Enabling puts it in the list that hit tests and fade updates walk; disabling takes it out, so a
 * running fade pauses meanwhile. The CrossFade calls store a fade's ends, AdvanceFades moves tint
 * and alpha along, and drawColor multiplies both into the base colour.
 */
#include "platform/ui/Graphic.h"

#include "platform/core/GameObject.h"
#include "platform/reflect/TypeInfo.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"

namespace sq {

void Graphic::Reflect(Reflector& r)
{
    r.Field("color", &Graphic::color);
    r.Field("raycastTarget", &Graphic::raycastTarget);
}

void Graphic::OnEnable()
{
    EventSystem::current().Register(*this);
}

void Graphic::OnDisable()
{
    EventSystem::current().Unregister(*this);
}

Canvas* Graphic::canvas() const
{
    return attached() ? gameObject().GetComponentInParent<Canvas>() : nullptr;
}

Rect Graphic::GetScreenRect() const
{
    return RectTransform::ScreenRectOf(transform());
}

bool Graphic::IsShown() const
{
    if (!isActiveAndEnabled()) return false;
    Canvas* c = canvas();
    return c && c->IsShown();
}

void Graphic::CrossFadeColor(Color target, float duration)
{
    if (!(duration > 0)) {
        tint_ = target;
        tintFade_.duration = 0;
        return;
    }
    // Starting from the present tint keeps a fade that interrupts another from jumping.
    tintFade_ = {tint_, target, 0, duration};
}

void Graphic::CrossFadeAlpha(float alpha, float duration)
{
    if (!(duration > 0)) {
        alpha_ = alpha;
        alphaFade_.duration = 0;
        return;
    }
    // Alpha travels in the a channel so both fades can share one struct; the zeros are unused.
    alphaFade_ = {Color{0, 0, 0, alpha_}, Color{0, 0, 0, alpha}, 0, duration};
}

Color Graphic::drawColor() const
{
    Color c = color * tint_;
    c.a *= alpha_;
    return c;
}

void Graphic::AdvanceFades(float unscaledDt)
{
    if (tintFade_.duration > 0) {
        tintFade_.elapsed += unscaledDt;
        const float t = tintFade_.elapsed / tintFade_.duration;
        tint_ = Color::Lerp(tintFade_.from, tintFade_.to, t);
        // Zero marks the fade idle, so later frames leave the tint alone.
        if (t >= 1) tintFade_.duration = 0;
    }
    if (alphaFade_.duration > 0) {
        alphaFade_.elapsed += unscaledDt;
        const float t = alphaFade_.elapsed / alphaFade_.duration;
        alpha_ = Color::Lerp(alphaFade_.from, alphaFade_.to, t).a;
        if (t >= 1) alphaFade_.duration = 0;
    }
}

}  // namespace sq
