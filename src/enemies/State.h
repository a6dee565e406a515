#pragma once

#include <cstdint>

#include "platform/reflect/TypeInfo.h"

namespace sq {

// What an animal is doing; the names appear in log lines.
enum class State : int32_t { Processing = 0, Walk = 1, Run = 2, Idle = 3, Dead = 4, Attacking = 5 };

inline void ReflectEnum(EnumReflector& r, State*)
{
    r.Value("Processing", State::Processing);
    r.Value("Walk", State::Walk);
    r.Value("Run", State::Run);
    r.Value("Idle", State::Idle);
    r.Value("Dead", State::Dead);
    r.Value("Attacking", State::Attacking);
}

}  // namespace sq
