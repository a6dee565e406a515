/*
 * Numbers the kinds of sound effect and gives reflection a name for each. The two lists must stay
 * in step: a kind without its own line in ReflectEnum has no registered name.
 */
#pragma once

#include <cstdint>

#include "platform/reflect/TypeInfo.h"

namespace sq {

// Sound effects by kind; their names appear in log lines.
enum class SoundEffect : int32_t {
    CoinCollect = 0,
    CrateBreak = 1,
    LevelAccomplish = 2,
    Fireball = 3,
    FireballFire = 4,
    Icefall = 5
};

inline void ReflectEnum(EnumReflector& r, SoundEffect*)
{
    r.Value("CoinCollect", SoundEffect::CoinCollect);
    r.Value("CrateBreak", SoundEffect::CrateBreak);
    r.Value("LevelAccomplish", SoundEffect::LevelAccomplish);
    r.Value("Fireball", SoundEffect::Fireball);
    r.Value("FireballFire", SoundEffect::FireballFire);
    r.Value("Icefall", SoundEffect::Icefall);
}

}  // namespace sq
