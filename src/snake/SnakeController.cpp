#include "snake/SnakeController.h"

#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"

namespace sq {

void SnakeController::Attack(GameObject* /*targetObject*/)
{
    Debug::Log("Attack");
    if (isAttacking) return;
    if (dead_ || !readyForAttack) {
        Debug::Log("Some Error in playerAttack()", this);
        return;
    }
    isAttacking = true;
    readyForAttack = false;
    StartCoroutine(AttackSequence());
}

Coroutine SnakeController::AttackSequence()
{
    co_await WaitForSeconds{attackAfter};
    doDamage = true;
    co_await WaitForSeconds{attackAnimLength - attackAnimTimeOffset - attackAfter};
    isAttacking = false;
    co_await WaitForSeconds{attackDelay};
    readyForAttack = true;
    doDamage = false;
}

void SnakeController::SpecialAttack()
{
    if (!specialAttack || dead_) {
        Debug::Log("PlayerDead Cant perform Special Attack");
        return;
    }
    specialAttack = false;
    Debug::Log("SpecialAttacking");
}

void SnakeController::ToggleSprint()
{
    isSprinting = !isSprinting;
}

void SnakeController::RevivePlayer()
{
    specialAttack = true;
    readyForAttack = true;
    stoppedBySpecialAttack = false;
    dead_ = false;
    if (healthBarFill) healthBarFill->setFillAmount(1);
    if (shieldBarFill) shieldBarFill->setFillAmount(1);
    playerHealth = 100;
    shield = 100;
}

void SnakeController::Reflect(Reflector& r)
{
    r.Field("inputBy", &SnakeController::inputBy);
    r.Field("playerHealth", &SnakeController::playerHealth);
    r.Field("shield", &SnakeController::shield);
    r.Field("attackAnimLength", &SnakeController::attackAnimLength);
    r.Field("attackAnimTimeOffset", &SnakeController::attackAnimTimeOffset);
    r.Field("attackDamage", &SnakeController::attackDamage);
    r.Field("attackAfter", &SnakeController::attackAfter);
    r.Field("attackDelay", &SnakeController::attackDelay);
    r.Field("specialAttackType", &SnakeController::specialAttackType);
    r.Field("autoAttack", &SnakeController::autoAttack);
    r.Field("healthBarFill", &SnakeController::healthBarFill);
    r.Field("shieldBarFill", &SnakeController::shieldBarFill);
    r.Field("isSprinting", &SnakeController::isSprinting);
    r.Field("dead", &SnakeController::dead_);
    r.Field("specialAttack", &SnakeController::specialAttack);
    r.Field("isAttacking", &SnakeController::isAttacking);
    r.Field("readyForAttack", &SnakeController::readyForAttack);
    r.Field("stoppedBySpecialAttack", &SnakeController::stoppedBySpecialAttack);
    r.Field("doDamage", &SnakeController::doDamage);
    r.Operation("Attack", &SnakeController::Attack);
    r.Operation("SpecialAttack", &SnakeController::SpecialAttack);
    r.Operation("ToggleSprint", &SnakeController::ToggleSprint);
    r.Operation("RevivePlayer", &SnakeController::RevivePlayer);
    r.Operation("setAutoAttack", &SnakeController::setAutoAttack);
    r.Operation("setSpecialAttack", &SnakeController::setSpecialAttack);
    r.Operation("getAttackReadyState", &SnakeController::getAttackReadyState);
    r.Operation("getCurrentAttackingState", &SnakeController::getCurrentAttackingState);
}

}  // namespace sq
