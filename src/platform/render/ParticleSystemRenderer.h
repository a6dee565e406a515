#pragma once

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Texture.h"

namespace sq {

class EnumReflector;
class Reflector;

// How a particle meets what is behind it. Additive: its light is added (fire,
// sparks, glows); it never darkens. Alpha: it covers by its alpha (confetti,
// snow, dust), and can be darker than the scene.
enum class ParticleBlend : int32_t { Additive, Alpha };
void ReflectEnum(EnumReflector& r, ParticleBlend*);

// How the particle system on the same object is drawn. A system without one
// draws additive soft glows ("ParticleSoft").
class ParticleSystemRenderer final : public Component {
public:
    ParticleBlend blend = ParticleBlend::Additive;
    Ref<Texture> sprite;   // the picture each particle shows, white and tinted; none: "ParticleSoft"
    float nearFade = 0.6f;  // m: particles closer to the camera than this fade out, so none fills the screen

    static void Reflect(Reflector& r);
};

}  // namespace sq
