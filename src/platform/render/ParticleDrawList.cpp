/*
 * Gathers live particles into one vertex array, with one batch per system in view. Build copies a
 * system's particles into scratch, appends the drawable ones while it sums their positions and
 * grows a box, then tests that box against the view. Sorting the batches at the end leaves their
 * ranges valid, because the vertices themselves do not move.
 */
#include "platform/render/ParticleDrawList.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/particles/ParticleWorld.h"
#include "platform/render/BoundingBox.h"
#include "platform/render/Frustum.h"
#include "platform/render/Textures.h"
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
    culled = 0;
    if (!world || !view.valid) return;
    if (!sprite) sprite = Textures::Find("ParticleSoft");
    const Frustum frustum = Frustum::FromViewProjection(view.viewProjection);
    for (const ParticleSystem* system : world->systems()) {
        if (!system || system->particleCount() == 0) continue;
        const size_t live = static_cast<size_t>(system->particleCount());
        // The scratch only grows, so entries from n on may be left over from another system and
        // must not be read.
        if (scratch_.size() < live) scratch_.resize(live);
        const int n = system->GetParticles(std::span<Particle>(scratch_.data(), live));
        if (n <= 0) continue;
        ParticleBatch batch;
        batch.system = static_cast<uint64_t>(system->GetInstanceID());
        batch.first = static_cast<uint32_t>(vertices.size());
        Vector3 sum;
        BoundingBox box;
        float largest = 0;
        for (int i = 0; i < n; ++i) {
            const Particle& p = scratch_[static_cast<size_t>(i)];
            // A system whose particles are all skipped here ends with count 0: it gets no batch
            // and is not counted as culled.
            if (p.size <= 0 || p.color.a <= 0) continue;
            vertices.push_back({p.position.x, p.position.y, p.position.z, p.size, p.color.r, p.color.g, p.color.b,
                                p.color.a});
            sum = sum + p.position;
            box.Encapsulate(p.position);
            largest = std::max(largest, p.size);
        }
        batch.count = static_cast<uint32_t>(vertices.size()) - batch.first;
        if (batch.count == 0) continue;
        // A square of edge s reaches s / sqrt(2) from its centre whichever way it faces.
        const Vector3 reach = Vector3::one() * (largest * 0.7072f);
        // Until here the box held only centres; a largest edge of 2 m widens it by 1.4144 m on
        // every side.
        box.min = box.min - reach;
        box.max = box.max + reach;
        if (!frustum.Overlaps(box)) {
            // Takes back this system's vertices, so the next batch starts where this one did.
            vertices.resize(batch.first);
            ++culled;
            continue;
        }
        if (const auto* r = system->GetComponent<ParticleSystemRenderer>()) {
            batch.blend = r->blend;
            batch.sprite = r->sprite ? r->sprite.get() : sprite;
            batch.nearFade = std::max(r->nearFade, 0.0f);
        } else {
            batch.sprite = sprite;
        }
        // The count is at least 1 here. Two particles 4 m and 6 m ahead give a depth of 5.
        batch.depth = Vector3::Dot(sum / static_cast<float>(batch.count) - view.position, view.forward);
        batches.push_back(batch);
    }
    // Blended things go far to near.
    std::sort(batches.begin(), batches.end(), [](const ParticleBatch& a, const ParticleBatch& b) {
        // Equal depths fall back to the instance id, so ties have a definite order.
        return a.depth != b.depth ? a.depth > b.depth : a.system < b.system;
    });
}

}  // namespace sq
