#pragma once

#include <vector>

#include "platform/core/Ref.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PersistentCall.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UIEvent.h"

namespace sq {

class Reflector;

// An on/off switch. A click flips it; setting it from code or a scene
// shows the value. onValueChanged runs only when the value really changes,
// and only for setIsOn (the player's way); SetIsOnWithoutNotify and the
// scene file's "isOn" never run it.
class Toggle : public Selectable, public IPointerClickHandler {
public:
    Ref<Graphic> graphic;  // the checkmark, shown while on
    UIEvent<bool> onValueChanged;

    static void Reflect(Reflector& r);

    bool isOn() const { return isOn_; }
    void setIsOn(bool value);
    void SetIsOnWithoutNotify(bool value);

    void OnEnable() override;
    void OnPointerClick(PointerEventData& e) override;

private:
    void Set(bool value, bool notify);
    void ShowState(bool instant);
    const std::vector<PersistentCall>& changeCalls() const { return onValueChanged.persistentCalls; }
    void setChangeCalls(const std::vector<PersistentCall>& calls) { onValueChanged.persistentCalls = calls; }

    bool isOn_ = false;
};

}  // namespace sq
