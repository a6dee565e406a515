/*
 * Lays mesh shards over a particle system's live particles. Each LateUpdate copies the particles
 * into a buffer and matches them to shards by index, hiding the shards left over.
 */
#include "effects/IceShards.h"

#include <span>

#include "platform/core/GameObject.h"
#include "platform/core/Quaternion.h"
#include "platform/particles/ParticleSystem.h"

namespace sq {

void IceShards::Awake()
{
    // The buffer's size caps how many particles are read, so those beyond the number of shards get
    // none.
    live_.resize(shards.size());
}

void IceShards::LateUpdate()
{
    // Without a source the count is 0, which hides every shard.
    const int count = source ? source->GetParticles(std::span<Particle>(live_)) : 0;
    for (size_t i = 0; i < shards.size(); ++i) {
        Transform* shard = shards[i].get();
        if (!shard) continue;
        const bool shown = static_cast<int>(i) < count;
        // Switched only on a change: a flake's birth or end, not every frame.
        if (shard->gameObject().activeSelf() != shown) shard->gameObject().SetActive(shown);
        if (!shown) continue;
        const Particle& p = live_[i];
        shard->setPosition(p.position);
        // Point first; a flake not yet falling points down.
        const Vector3 way = p.velocity.sqrMagnitude() > 1e-6f ? p.velocity.normalized() : Vector3::down();
        shard->setRotation(Quaternion::FromToRotation(Vector3::up(), way));
        // A particle of 0.9 m with a baseSize of 0.45 doubles the shard; a baseSize of 0 or less
        // leaves it at 1.
        const float s = baseSize > 0 ? p.size / baseSize : 1.0f;
        shard->setLocalScale({s, s, s});
    }
}

void IceShards::Reflect(Reflector& r)
{
    r.Field("source", &IceShards::source);
    r.Field("shards", &IceShards::shards);
    r.Field("baseSize", &IceShards::baseSize);
}

}  // namespace sq
