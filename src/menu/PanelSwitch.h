#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

// What a menu control calls to move between panels that need no game logic
// (opening the settings, a tab, the companion store): it shows some objects
// and hides others.
class PanelSwitch : public Component {
public:
    std::vector<Ref<GameObject>> show;
    std::vector<Ref<GameObject>> hide;

    static void Reflect(Reflector& r)
    {
        r.Field("show", &PanelSwitch::show);
        r.Field("hide", &PanelSwitch::hide);
        r.Operation("Switch", &PanelSwitch::Switch);
    }

    // Hides first, so a panel in both lists ends up shown.
    void Switch()
    {
        for (const Ref<GameObject>& o : hide) {
            if (o) o->SetActive(false);
        }
        for (const Ref<GameObject>& o : show) {
            if (o) o->SetActive(true);
        }
    }
};

}  // namespace sq
