#pragma once

namespace sq {

class GameObject;

// How the snake's attacks reach an animal on a scene object.
class AnimalLink {
public:
    // The object carries an animal that is still alive.
    static bool IsLiving(const GameObject& object);
    // The object is part of an animal that has died (a bone of its ragdoll).
    static bool IsFallen(const GameObject& object);
    // The object's living animal takes `damage`; false when there is none.
    static bool Hurt(GameObject& object, float damage);
};

}  // namespace sq
