#pragma once

#include "platform/core/Color.h"
#include "platform/core/Vector3.h"

namespace sq {

// One live particle as ParticleSystem::GetParticles reports it: world space,
// with the colour and size it shows now (start values through the
// over-lifetime modules).
struct Particle {
    Vector3 position;  // world space (m)
    Vector3 velocity;  // world space (m/s)
    float size = 0;    // diameter (m)
    Color color;
    float age = 0;       // seconds since it was emitted
    float lifetime = 0;  // seconds it lives in all (shortened by collisions that cost lifetime)

    float remainingLifetime() const { return lifetime - age; }
};

}  // namespace sq
