#pragma once

#include "effects/ParticleEffect.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

// One entry of the particle manager's table: the template of an effect and its kind.
struct Particles {
    Ref<GameObject> particle;
    ParticleEffect particleEffectFor = ParticleEffect::CoinCollect;

    static void Reflect(Reflector& r)
    {
        r.Field("particle", &Particles::particle);
        r.Field("particleEffectFor", &Particles::particleEffectFor);
    }
};

}  // namespace sq
