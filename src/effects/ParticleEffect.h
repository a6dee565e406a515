/*
 * Numbers the particle effects and gives reflection their names; a new effect needs an entry in
 * both lists.
 */
#pragma once

#include <cstdint>

#include "platform/reflect/TypeInfo.h"

namespace sq {

// Particle effects by kind.
enum class ParticleEffect : int32_t { CoinCollect = 0, Charge = 1, Fireball = 2, Icefall = 3, Confetti = 4 };

// The pointer parameter carries no value; its type selects this overload for the enum.
inline void ReflectEnum(EnumReflector& r, ParticleEffect*)
{
    r.Value("CoinCollect", ParticleEffect::CoinCollect);
    r.Value("Charge", ParticleEffect::Charge);
    r.Value("Fireball", ParticleEffect::Fireball);
    r.Value("Icefall", ParticleEffect::Icefall);
    r.Value("Confetti", ParticleEffect::Confetti);
}

}  // namespace sq
