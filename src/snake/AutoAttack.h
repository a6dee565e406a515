#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/reflect/TypeInfo.h"
#include "snake/SnakeController.h"

namespace sq {

class Collider;

// The snake's attack volume in front of its head: with automatic attacks it
// turns the snake to an animal inside and bites it whenever ready; without,
// it lets a running manual bite hurt the first living animal inside, once.
class AutoAttack : public Component {
public:
    Ref<SnakeController> snakeController;

    static void Reflect(Reflector& r);

    void OnTriggerEnter(Collider& other) override { Reach(other); }
    void OnTriggerStay(Collider& other) override { Reach(other); }

private:
    void Reach(Collider& other);
};

}  // namespace sq
