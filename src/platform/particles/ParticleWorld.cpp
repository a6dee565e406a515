/*
 * Steps the registered particle systems in the order they were added. Systems may come and go
 * while Advance walks the list, so a removal during the pass only nulls its slot, and the holes
 * are closed afterwards.
 */
#include "platform/particles/ParticleWorld.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/particles/ParticleSystem.h"

namespace sq {

ParticleWorld::ParticleWorld() : random_(Engine::current().options().seed) {}

ParticleWorld& ParticleWorld::Get()
{
    return Engine::current().SubsystemOf<ParticleWorld>(SubsystemSlot::Particles);
}

void ParticleWorld::Advance(float dt, float /*unscaledDt*/)
{
    advancing_ = true;
    // The count is fixed here and slots are reached by index, because a push_back during a Step
    // may reallocate the vector.
    const size_t n = systems_.size();
    for (size_t i = 0; i < n; ++i) {
        if (ParticleSystem* s = systems_[i]) s->Step(dt);
    }
    advancing_ = false;
    if (holes_ > 0) {
        systems_.erase(std::remove(systems_.begin(), systems_.end(), nullptr), systems_.end());
        holes_ = 0;
    }
}

void ParticleWorld::Add(ParticleSystem& system)
{
    systems_.push_back(&system);
}

void ParticleWorld::Remove(ParticleSystem& system)
{
    auto it = std::find(systems_.begin(), systems_.end(), &system);
    if (it == systems_.end()) return;
    if (advancing_) {
        *it = nullptr;
        ++holes_;
    } else {
        systems_.erase(it);
    }
}

}  // namespace sq
