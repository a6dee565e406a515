#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "platform/particles/Particle.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

class ParticleSystem;

// Shows an ice fall's flakes as ice: each live particle of `source` carries
// one of the `shards` (objects with a mesh standing on +y), its point
// along the particle's flight and its size the particle's; shards without
// a particle are hidden. The particles still do the falling and the hits.
class IceShards : public Component {
public:
    Ref<ParticleSystem> source;
    std::vector<Ref<Transform>> shards;
    float baseSize = 0.45f;  // particle diameter (m) at which a shard keeps its own scale

    static void Reflect(Reflector& r);

    void Awake() override;
    void LateUpdate() override;

private:
    std::vector<Particle> live_;  // sized once to the shards
};

}  // namespace sq
