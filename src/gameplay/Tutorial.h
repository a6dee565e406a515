#pragma once

#include "platform/core/Component.h"
#include "platform/core/Coroutine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

class GameMenu;

// The first-level guide: four hints shown one after another once play has
// begun, each freezing the game until the player closes it.
class Tutorial : public Component {
public:
    Ref<GameMenu> gameMenu;
    Ref<GameObject> joystickPanel;
    Ref<GameObject> sprintPanel;
    Ref<GameObject> attackPanel;
    Ref<GameObject> SpecialAttackPanel;

    static void Reflect(Reflector& r);

    // Started by the director on level 1, as a sequence of this component.
    Coroutine IEGuidePlayer(float delay);
};

}  // namespace sq
