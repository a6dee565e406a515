#pragma once

#include "effects/SoundEffect.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Ref.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

// One entry of the sound manager's clip table.
struct Sounds {
    Ref<AudioClip> clip;
    SoundEffect clipFor = SoundEffect::CoinCollect;

    static void Reflect(Reflector& r)
    {
        r.Field("clip", &Sounds::clip);
        r.Field("clipFor", &Sounds::clipFor);
    }
};

}  // namespace sq
