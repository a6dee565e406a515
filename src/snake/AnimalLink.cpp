#include "snake/AnimalLink.h"

#include "enemies/AnimalAI.h"
#include "platform/core/GameObject.h"

namespace sq {

bool AnimalLink::IsLiving(const GameObject& object)
{
    const AnimalAI* animal = object.GetComponent<AnimalAI>();
    return animal && !animal->isDead();
}

bool AnimalLink::IsFallen(const GameObject& object)
{
    const AnimalAI* animal = object.GetComponentInParent<AnimalAI>();
    return animal && animal->isDead();
}

bool AnimalLink::Hurt(GameObject& object, float damage)
{
    AnimalAI* animal = object.GetComponent<AnimalAI>();
    if (!animal || animal->isDead()) return false;
    animal->getDamage(damage);
    return true;
}

}  // namespace sq
