#pragma once

#include <vector>

#include "platform/ui/PersistentCall.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UIEvent.h"

namespace sq {

class Reflector;

// A push button: a press and release on it (or a scripted click) runs
// onClick, unless it is not interactable.
class Button : public Selectable, public IPointerClickHandler {
public:
    UIEvent<> onClick;

    static void Reflect(Reflector& r);

    void OnPointerClick(PointerEventData& e) override;
    // What a click does, for code that presses the button itself (submit keys).
    void Press();

private:
    const std::vector<PersistentCall>& onClickCalls() const { return onClick.persistentCalls; }
    void setOnClickCalls(const std::vector<PersistentCall>& calls) { onClick.persistentCalls = calls; }
};

}  // namespace sq
