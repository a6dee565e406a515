#pragma once

#include <cstdint>
#include <vector>

#include "platform/particles/Particle.h"
#include "platform/render/ParticleSystemRenderer.h"

namespace sq {

class ParticleWorld;
class Texture;
struct ViewState;

// One particle as the backend draws it: a camera-facing square.
struct ParticleVertex {
    float x, y, z;   // centre, world space (m)
    float size;      // edge length (m)
    float r, g, b, a;
};

// The live particles of one system: one draw.
struct ParticleBatch {
    uint64_t system = 0;  // the system's instance id: the backend keeps one buffer per system
    uint32_t first = 0, count = 0;  // the range of ParticleDrawList::vertices
    float depth = 0;  // of the particles' mean along the view (m), for far-to-near order
    ParticleBlend blend = ParticleBlend::Additive;
    const Texture* sprite = nullptr;  // never null once built
    float nearFade = 0.6f;  // m from the camera where the particles have faded out
};

// Every enabled particle system's live particles for one frame, gathered
// into one array and one batch per system, far to near. A system whose
// particles (with their size) lie wholly outside the view gives no batch.
// Each batch is drawn as the system's ParticleSystemRenderer says, or as
// additive soft glows without one. Storage is kept from frame to frame, so a
// steady scene allocates nothing.
class ParticleDrawList {
public:
    // Gathers what `world` holds as seen from `view`; empty without a valid view.
    void Build(const ParticleWorld* world, const ViewState& view);
    void Clear();

    std::vector<ParticleVertex> vertices;
    std::vector<ParticleBatch> batches;
    const Texture* sprite = nullptr;  // the soft round picture of systems that name none
    int culled = 0;  // systems with live particles left out because the view does not see them

private:
    std::vector<Particle> scratch_;
};

}  // namespace sq
