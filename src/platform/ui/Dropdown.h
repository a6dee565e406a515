#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/ui/DropdownOption.h"
#include "platform/ui/Image.h"
#include "platform/ui/PersistentCall.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIEvent.h"

namespace sq {

class GameObject;
class Reflector;

// A choice among options. A click opens the list built from `listTemplate`
// (an inactive child holding one Toggle item with a Text label); picking an
// item sets the value and closes it, as does a click anywhere else. The
// caption shows the chosen option. onValueChanged runs only when the value
// really changes, and only for setValue and picks, never for
// SetValueWithoutNotify or the scene file.
class Dropdown : public Selectable, public IPointerClickHandler {
public:
    std::vector<DropdownOption> options;
    Ref<Text> captionText;
    Ref<Image> captionImage;
    Ref<RectTransform> listTemplate;
    UIEvent<int32_t> onValueChanged;

    static void Reflect(Reflector& r);

    int32_t value() const { return value_; }
    // Clamped to the options (0 with none).
    void setValue(int32_t v);
    void SetValueWithoutNotify(int32_t v);

    // The caption again, after the options were changed in place.
    void RefreshShownValue();
    void AddOptions(const std::vector<std::string>& texts);
    void AddOptions(const std::vector<DropdownOption>& more);
    void ClearOptions();

    void Show();
    void Hide();
    bool IsExpanded() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnPointerClick(PointerEventData& e) override;

private:
    void Set(int32_t v, bool notify);
    const std::vector<PersistentCall>& changeCalls() const { return onValueChanged.persistentCalls; }
    void setChangeCalls(const std::vector<PersistentCall>& calls) { onValueChanged.persistentCalls = calls; }

    int32_t value_ = 0;
    Ref<GameObject> list_, blocker_;
};

}  // namespace sq
