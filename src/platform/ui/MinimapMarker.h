#pragma once

#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Sprite.h"

namespace sq {

class Reflector;

// Puts its object on the HUD's minimap with a picture. Refresh (callable as
// a delayed call: Invoke("Refresh", t)) switches to the alternative picture
// when one is configured, as a dead animal turns into a cross.
class MinimapMarker : public Component {
public:
    Ref<Sprite> icon;
    Ref<Sprite> alternativeIcon;
    Color color = Color::white();
    bool showAlternative = false;

    static void Reflect(Reflector& r);

    void OnEnable() override;
    void OnDisable() override;

    void Refresh();
    // What the minimap draws for it now.
    Sprite* currentIcon() const;
};

}  // namespace sq
