#pragma once

#include <cstdint>

#include "platform/reflect/TypeInfo.h"

namespace sq {

// The snake's special attack: a fireball in "Forest" and "Story", an ice fall in "Snow".
enum class SpecialAttackType : int32_t { Fireball = 0, Icefall = 1 };

inline void ReflectEnum(EnumReflector& r, SpecialAttackType*)
{
    r.Value("Fireball", SpecialAttackType::Fireball);
    r.Value("Icefall", SpecialAttackType::Icefall);
}

}  // namespace sq
