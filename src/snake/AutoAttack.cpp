/*
 * Turns each trigger contact into either an automatic bite or the damage of a bite already
 * running, depending on the snake's autoAttack flag.
 */
#include "snake/AutoAttack.h"

#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "snake/AnimalLink.h"

namespace sq {

void AutoAttack::Reach(Collider& other)
{
    SnakeController* snake = snakeController.get();
    if (!snake) return;
    GameObject& object = other.gameObject();
    if (snake->autoAttack) {
        if (!AnimalLink::IsLiving(object)) return;
        snake->FaceHorizontally(object.transform().position());
        if (snake->getAttackReadyState()) snake->Attack(&object);
        return;
    }
    // Hurt runs only while the damage window is open; closing it after a hit stops further
    // contacts from hurting again.
    if (snake->getCurrentAttackingState() && snake->getDamageWindow() &&
        AnimalLink::Hurt(object, snake->attackDamage)) {
        snake->closeDamageWindow();
    }
}

void AutoAttack::Reflect(Reflector& r)
{
    r.Field("snakeController", &AutoAttack::snakeController);
}

}  // namespace sq
