#include "snake/AnimalLink.h"

#include "platform/core/GameObject.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

namespace {

// The animal component and its type, reached by reflected name so that the
// snake builds and plays in scenes without animals.
struct Animal {
    Component* component = nullptr;
    const TypeInfo* type = nullptr;
};

Animal FindAnimal(const GameObject& object)
{
    const TypeInfo* type = TypeRegistry::Find("AnimalAI");
    if (!type) return {};
    return {object.GetComponent(*type), type};
}

bool IsDead(const Animal& animal)
{
    const OperationInfo* op = animal.type->FindOperation("isDead");
    if (!op || !op->parameters.empty() || op->result != &TypeOf<bool>()) return true;
    bool dead = true;
    op->invoke(*op, static_cast<Object*>(animal.component), nullptr, &dead);
    return dead;
}

}  // namespace

bool AnimalLink::IsLiving(const GameObject& object)
{
    const Animal animal = FindAnimal(object);
    return animal.component && !IsDead(animal);
}

bool AnimalLink::Hurt(GameObject& object, float damage)
{
    const Animal animal = FindAnimal(object);
    if (!animal.component || IsDead(animal)) return false;
    const OperationInfo* op = animal.type->FindOperation("getDamage");
    if (!op || op->parameters.size() != 1 || op->parameters[0] != &TypeOf<float>()) return false;
    void* args[] = {&damage};
    op->invoke(*op, static_cast<Object*>(animal.component), args, nullptr);
    return true;
}

}  // namespace sq
