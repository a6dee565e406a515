#include "snake/AnimalLink.h"

#include "enemies/AnimalAI.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

namespace sq {

bool AnimalLink::IsLiving(const GameObject& object)
{
    const AnimalAI* animal = object.GetComponent<AnimalAI>();
    return animal && !animal->isDead();
}

bool AnimalLink::IsFallen(const GameObject& object)
{
    // Below the animal's own object: its standing collider is its own, the
    // ragdoll's bones lie under it.
    const Transform* above = object.transform().parent();
    const AnimalAI* animal = above ? above->gameObject().GetComponentInParent<AnimalAI>() : nullptr;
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
