#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/core/Ref.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

// A clip with the volume scale it is played at; the animals' calls, steps,
// hits, attacks and deaths are written as these.
struct Sound {
    Ref<AudioClip> clip;
    float volume = 1;  // 0..1

    static void Reflect(Reflector& r)
    {
        r.Field("clip", &Sound::clip);
        r.Field("volume", &Sound::volume);
    }
};

}  // namespace sq
