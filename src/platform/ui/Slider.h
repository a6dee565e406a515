#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/ui/PersistentCall.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UIEvent.h"

namespace sq {

class EnumReflector;
class Reflector;

enum class SliderDirection : int32_t { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
void ReflectEnum(EnumReflector& r, SliderDirection*);

// A value between a minimum and a maximum, set by pressing or dragging
// along it. The value is always clamped (and rounded with whole numbers);
// onValueChanged runs only when it really changes, and only for setValue
// and the player's drags, never for SetValueWithoutNotify or the scene file.
class Slider : public Selectable, public IInitializePotentialDragHandler, public IDragHandler {
public:
    Ref<RectTransform> fillRect;    // stretched from the start to the value
    Ref<RectTransform> handleRect;  // placed at the value
    SliderDirection direction = SliderDirection::LeftToRight;
    UIEvent<float> onValueChanged;

    static void Reflect(Reflector& r);

    float minValue() const { return minValue_; }
    float maxValue() const { return maxValue_; }
    bool wholeNumbers() const { return wholeNumbers_; }
    void setMinValue(float v);
    void setMaxValue(float v);
    void setWholeNumbers(bool v);

    float value() const { return value_; }
    void setValue(float v);
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void setNormalizedValue(float t);

    void OnEnable() override;
    void OnPointerDown(PointerEventData& e) override;
    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;

private:
    float Clamp(float v) const;
    void Set(float v, bool notify);
    void UpdateVisuals();
    void FollowPointer(const PointerEventData& e);

    // Where on the handle the press landed (screen pixels from its centre):
    // a press on the handle moves nothing, and a drag keeps that grip.
    Vector2 grip_;
    const std::vector<PersistentCall>& changeCalls() const { return onValueChanged.persistentCalls; }
    void setChangeCalls(const std::vector<PersistentCall>& calls) { onValueChanged.persistentCalls = calls; }

    float minValue_ = 0, maxValue_ = 1, value_ = 0;
    bool wholeNumbers_ = false;
};

}  // namespace sq
