#pragma once

namespace sq {

class GameObject;

// How the snake's attacks reach an animal on a scene object.
class AnimalLink {
public:
    // The object carries an animal that is still alive.
    static bool IsLiving(const GameObject& object);
    // The object is a bone of the ragdoll of an animal that has died (an
    // object below the animal's own).
    static bool IsFallen(const GameObject& object);
    // The object's living animal takes `damage`; false when there is none.
    static bool Hurt(GameObject& object, float damage);
};

}  // namespace sq
