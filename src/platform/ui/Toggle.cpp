/*
 * Keeps an on/off value and shows it by fading the checkmark. Clicks, code and scene values all
 * end in Set, and differ only in whether the listeners run.
 */
#include "platform/ui/Toggle.h"

#include "platform/reflect/TypeInfo.h"

namespace sq {

namespace {
constexpr float kCheckFade = 0.1f;  // real seconds
}

void Toggle::Reflect(Reflector& r)
{
    r.Base<Selectable>();
    r.Field("graphic", &Toggle::graphic);
    r.Property("isOn", &Toggle::isOn, &Toggle::SetIsOnWithoutNotify);
    r.Property("onValueChanged", &Toggle::changeCalls, &Toggle::setChangeCalls);
}

void Toggle::setIsOn(bool value)
{
    Set(value, true);
}

void Toggle::SetIsOnWithoutNotify(bool value)
{
    Set(value, false);
}

void Toggle::Set(bool value, bool notify)
{
    if (isOn_ == value) return;
    isOn_ = value;
    // A toggle that is inactive or disabled jumps to its new look instead of fading; OnEnable sets
    // the look again at once.
    ShowState(!isActiveAndEnabled());
    if (notify) onValueChanged.InvokeFrom(this, isOn_);
}

void Toggle::OnEnable()
{
    Selectable::OnEnable();
    ShowState(true);
}

void Toggle::ShowState(bool instant)
{
    if (Graphic* g = graphic.get()) g->CrossFadeAlpha(isOn_ ? 1.0f : 0.0f, instant ? 0 : kCheckFade);
}

void Toggle::OnPointerClick(PointerEventData&)
{
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    setIsOn(!isOn_);
}

}  // namespace sq
