#pragma once

#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

// An enemy of the level with its distance to the snake.
struct EnemyWithDistance {
    Ref<Transform> enemy;
    float distance = 0;

    static void Reflect(Reflector& r)
    {
        r.Field("enemy", &EnemyWithDistance::enemy);
        r.Field("distance", &EnemyWithDistance::distance);
    }
};

}  // namespace sq
