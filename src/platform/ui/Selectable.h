#pragma once

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/ColorBlock.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerHandlers.h"

namespace sq {

class EnumReflector;
class Reflector;

enum class SelectionState : int32_t { Normal, Highlighted, Pressed, Selected, Disabled };
void ReflectEnum(EnumReflector& r, SelectionState*);

enum class Transition : int32_t { None, ColorTint };
void ReflectEnum(EnumReflector& r, Transition*);

// The base of the controls: whether the player can use it, and the tint of
// its target graphic for each state (normal, under the pointer, pressed,
// selected, disabled). A pressed control becomes the selected one until
// something else is pressed.
class Selectable : public Component,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
public:
    Transition transition = Transition::ColorTint;
    Ref<Graphic> targetGraphic;  // none: the graphic on this object

    static void Reflect(Reflector& r);

    bool interactable() const { return interactable_; }
    void setInteractable(bool value);
    // Interactable by the player right now: its own flag, on an active object, enabled.
    bool IsInteractable() const { return interactable_; }

    const ColorBlock& colors() const { return colors_; }
    void setColors(const ColorBlock& colors);

    SelectionState currentSelectionState() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;
    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnSelect() override;
    void OnDeselect() override;

protected:
    // Re-tints for the current state; at once, or over the fade duration.
    void RefreshState(bool instant);

private:
    ColorBlock colors_;
    bool interactable_ = true;
    bool pointerInside_ = false;
    bool pointerDown_ = false;
    bool selected_ = false;
};

}  // namespace sq
