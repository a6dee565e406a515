#pragma once

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

// What a close control on a panel calls: it deactivates the panel (its own
// object when none is set). The guide's hints are closed this way.
class PanelCloser : public Component {
public:
    Ref<GameObject> panel;

    static void Reflect(Reflector& r)
    {
        r.Field("panel", &PanelCloser::panel);
        r.Operation("Close", &PanelCloser::Close);
    }

    void Close() { (panel ? *panel : gameObject()).SetActive(false); }
};

}  // namespace sq
