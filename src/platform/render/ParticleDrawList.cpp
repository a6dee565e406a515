#include "platform/render/ParticleDrawList.h"

#include <algorithm>

#include "platform/particles/ParticleSystem.h"
#include "platform/particles/ParticleWorld.h"
#include "platform/render/RenderWorld.h"

namespace sq {

void ParticleDrawList::Clear()
{
    vertices.clear();
    batches.clear();
}

void ParticleDrawList::Build(const ParticleWorld* world, const ViewState& view)
{
    Clear();
    if (!world || !view.valid) return;
    for (const ParticleSystem* system : world->systems()) {
        if (!system || system->particleCount() == 0) continue;
        const size_t live = static_cast<size_t>(system->particleCount());
        if (scratch_.size() < live) scratch_.resize(live);
        const int n = system->GetParticles(std::span<Particle>(scratch_.data(), live));
        if (n <= 0) continue;
        ParticleBatch batch;
        batch.system = static_cast<uint64_t>(system->GetInstanceID());
        batch.first = static_cast<uint32_t>(vertices.size());
        Vector3 sum;
        for (int i = 0; i < n; ++i) {
            const Particle& p = scratch_[static_cast<size_t>(i)];
            if (p.size <= 0 || p.color.a <= 0) continue;
            vertices.push_back({p.position.x, p.position.y, p.position.z, p.size, p.color.r, p.color.g, p.color.b,
                                p.color.a});
            sum = sum + p.position;
        }
        batch.count = static_cast<uint32_t>(vertices.size()) - batch.first;
        if (batch.count == 0) continue;
        batch.depth = Vector3::Dot(sum / static_cast<float>(batch.count) - view.position, view.forward);
        batches.push_back(batch);
    }
    // Blended things go far to near.
    std::sort(batches.begin(), batches.end(), [](const ParticleBatch& a, const ParticleBatch& b) {
        return a.depth != b.depth ? a.depth > b.depth : a.system < b.system;
    });
}

}  // namespace sq
