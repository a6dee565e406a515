#pragma once

#include <cstdint>

#include "platform/reflect/TypeInfo.h"

namespace sq {

// The animator's hashed ids of an animal's four parameters, computed once.
struct EnemyAnimatorParameters {
    int32_t magnitude = 0;  // float: 0 standing, 0.5 walking, 1 running
    int32_t attack = 0;     // trigger
    int32_t hit = 0;        // trigger
    int32_t dead = 0;       // bool

    static void Reflect(Reflector& r)
    {
        r.Field("magnitude", &EnemyAnimatorParameters::magnitude);
        r.Field("attack", &EnemyAnimatorParameters::attack);
        r.Field("hit", &EnemyAnimatorParameters::hit);
        r.Field("dead", &EnemyAnimatorParameters::dead);
    }
};

}  // namespace sq
