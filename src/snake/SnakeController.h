#pragma once

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Coroutine.h"
#include "platform/core/Ref.h"
#include "platform/reflect/TypeInfo.h"
#include "platform/ui/Image.h"
#include "snake/SelectedSnake.h"
#include "snake/SpecialAttackType.h"

namespace sq {

class GameObject;
class Transform;

// The player's snake. The director configures the chosen one (input device,
// automatic attack, special-attack kind) before activating it and then
// drives it through SelectedSnake.
class SnakeController : public Component, public SelectedSnake {
public:
    // How the snake and the camera are steered; any value other than Touch
    // takes the mouse-and-keyboard path.
    enum class InputDevice : int32_t { Touch = 0, MouseKeyboard = 1 };

    friend void ReflectEnum(EnumReflector& r, InputDevice*)
    {
        r.Value("Touch", InputDevice::Touch);
        r.Value("MouseKeyboard", InputDevice::MouseKeyboard);
    }

    InputDevice inputBy = InputDevice::Touch;
    float playerHealth = 100;
    float shield = 0;
    float attackAnimLength = 0;      // seconds
    float attackAnimTimeOffset = 0;  // seconds cut from the end of the attack animation
    float attackDamage = 20;
    float attackAfter = 5;  // seconds from the start of an attack to its damage
    float attackDelay = 0;  // seconds of recovery after an attack
    SpecialAttackType specialAttackType = SpecialAttackType::Fireball;
    bool autoAttack = false;
    Ref<Image> healthBarFill;
    Ref<Image> shieldBarFill;

    static void Reflect(Reflector& r);

    // SelectedSnake.
    void Attack(GameObject* targetObject) override;
    void SpecialAttack() override;
    void ToggleSprint() override;
    void RevivePlayer() override;

    void setAutoAttack(bool value) { autoAttack = value; }
    void setSpecialAttack(SpecialAttackType type) { specialAttackType = type; }
    bool dead() const { return dead_; }
    bool getAttackReadyState() const { return readyForAttack; }
    bool getCurrentAttackingState() const { return isAttacking; }

private:
    Coroutine AttackSequence();

    bool isSprinting = false;
    bool dead_ = false;
    bool specialAttack = true;
    bool isAttacking = false;
    bool readyForAttack = true;
    bool stoppedBySpecialAttack = false;
    bool doDamage = false;
};

}  // namespace sq
