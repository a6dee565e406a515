/*
 * Pointer and selection events set three flags, which together with interactability are boiled
 * down to one state, and that state picks the tint of the target graphic. Handlers change their
 * flag first and then call RefreshState, which reads the flags anew, so a new handler has to keep
 * that order. Selection itself belongs to the EventSystem; selected_ is a local copy kept by
 * OnSelect and OnDeselect.
 */
#include "platform/ui/Selectable.h"

#include "platform/core/GameObject.h"
#include "platform/reflect/TypeInfo.h"
#include "platform/ui/EventSystem.h"

namespace sq {

void ColorBlock::Reflect(Reflector& r)
{
    r.Field("normalColor", &ColorBlock::normalColor);
    r.Field("highlightedColor", &ColorBlock::highlightedColor);
    r.Field("pressedColor", &ColorBlock::pressedColor);
    r.Field("selectedColor", &ColorBlock::selectedColor);
    r.Field("disabledColor", &ColorBlock::disabledColor);
    r.Field("colorMultiplier", &ColorBlock::colorMultiplier);
    r.Field("fadeDuration", &ColorBlock::fadeDuration);
}

// The unnamed pointer is never read; its type only picks the overload for this enum.
void ReflectEnum(EnumReflector& r, SelectionState*)
{
    r.Value("Normal", SelectionState::Normal);
    r.Value("Highlighted", SelectionState::Highlighted);
    r.Value("Pressed", SelectionState::Pressed);
    r.Value("Selected", SelectionState::Selected);
    r.Value("Disabled", SelectionState::Disabled);
}

void ReflectEnum(EnumReflector& r, Transition*)
{
    r.Value("None", Transition::None);
    r.Value("ColorTint", Transition::ColorTint);
}

void Selectable::Reflect(Reflector& r)
{
    // Goes through the setter, so a value written by reflection also drops the selection and
    // repaints, unlike the plain fields below.
    r.Property("interactable", &Selectable::interactable, &Selectable::setInteractable);
    r.Field("transition", &Selectable::transition);
    r.Property("colors", &Selectable::colors, &Selectable::setColors);
    r.Field("targetGraphic", &Selectable::targetGraphic);
}

void Selectable::setInteractable(bool value)
{
    if (interactable_ == value) return;
    interactable_ = value;
    // The selection is given up only if the event system still holds this object, so another
    // object's selection is not cleared by mistake.
    if (!value && attached() && selected_) {
        if (EventSystem* es = EventSystem::currentOrNull();
            es && es->currentSelectedGameObject() == &gameObject())
            es->SetSelectedGameObject(nullptr);
    }
    RefreshState(false);
}

void Selectable::setColors(const ColorBlock& colors)
{
    colors_ = colors;
    // Instant, so new colours show at once instead of fading from the old ones.
    RefreshState(true);
}

SelectionState Selectable::currentSelectionState() const
{
    // The order is the priority: a pressed control is also selected and under the pointer, yet
    // shows as pressed. After release it shows as selected, not highlighted, until it is
    // deselected.
    if (!IsInteractable()) return SelectionState::Disabled;
    if (pointerDown_) return SelectionState::Pressed;
    if (selected_) return SelectionState::Selected;
    if (pointerInside_) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::Awake()
{
    // A graphic assigned beforehand is kept. If the object has none either, RefreshState simply
    // does nothing.
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnEnable()
{
    RefreshState(true);
}

void Selectable::OnDisable()
{
    // A disabled component gets no pointer events, so the exit or release that would clear these
    // flags would not arrive, and the control would come back looking pressed.
    pointerInside_ = pointerDown_ = false;
    if (selected_) {
        // The event system may already be gone, for which currentOrNull is used instead of
        // current.
        if (EventSystem* es = EventSystem::currentOrNull();
            es && es->currentSelectedGameObject() == &gameObject())
            es->SetSelectedGameObject(nullptr);
        // Cleared by hand as well, for when there is no event system or it has moved on to another
        // object.
        selected_ = false;
    }
    RefreshState(true);
}

void Selectable::RefreshState(bool instant)
{
    Graphic* g = targetGraphic.get();
    // Both are plain fields, so assigning them repaints nothing until the next state change. With
    // no transition the graphic keeps the colour it has.
    if (!g || transition != Transition::ColorTint) return;
    Color target = colors_.normalColor;
    switch (currentSelectionState()) {
        case SelectionState::Normal:
            target = colors_.normalColor;
            break;
        case SelectionState::Highlighted:
            target = colors_.highlightedColor;
            break;
        case SelectionState::Pressed:
            target = colors_.pressedColor;
            break;
        case SelectionState::Selected:
            target = colors_.selectedColor;
            break;
        case SelectionState::Disabled:
            target = colors_.disabledColor;
            break;
    }
    // The multiplier applies to every state's colour alike; an instant change is a fade of zero
    // length.
    g->CrossFadeColor(target * colors_.colorMultiplier, instant ? 0 : colors_.fadeDuration);
}

void Selectable::OnPointerEnter(PointerEventData&)
{
    // Tracked even while not interactable, so a control enabled under a resting pointer turns
    // highlighted straight away.
    pointerInside_ = true;
    RefreshState(false);
}

void Selectable::OnPointerExit(PointerEventData&)
{
    pointerInside_ = false;
    RefreshState(false);
}

void Selectable::OnPointerDown(PointerEventData&)
{
    if (!IsInteractable()) return;
    pointerDown_ = true;
    // Selecting comes after pointerDown_ is set, so a refresh caused by it already sees the
    // pressed state and does not start a fade to the selected colour.
    EventSystem::current().SetSelectedGameObject(&gameObject());
    RefreshState(false);
}

void Selectable::OnPointerUp(PointerEventData&)
{
    // No interactable test here, unlike the press: a control turned off while held must still let
    // go of the flag.
    pointerDown_ = false;
    RefreshState(false);
}

void Selectable::OnSelect()
{
    selected_ = true;
    RefreshState(false);
}

void Selectable::OnDeselect()
{
    selected_ = false;
    RefreshState(false);
}

}  // namespace sq
