#pragma once

namespace sq {

class GameObject;

// What the director and the HUD ask of the active snake, whichever model it is.
class SelectedSnake {
public:
    virtual ~SelectedSnake() = default;

    // targetObject: the animal for automatic attacks, none from the HUD button or the mouse.
    virtual void Attack(GameObject* targetObject) = 0;
    virtual void SpecialAttack() = 0;
    virtual void ToggleSprint() = 0;
    // Back from death with full health and shield, able to act.
    virtual void RevivePlayer() = 0;
};

}  // namespace sq
