#include "platform/ui/Button.h"

#include "platform/core/GameObject.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

void Button::Reflect(Reflector& r)
{
    r.Base<Selectable>();
    // Scene files write the listeners as a list of calls: "onClick": ["Menu.Play"].
    r.Property("onClick", &Button::onClickCalls, &Button::setOnClickCalls);
}

void Button::OnPointerClick(PointerEventData&)
{
    Press();
}

void Button::Press()
{
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    onClick.InvokeFrom(this);
}

}  // namespace sq
