#pragma once

#include <cstddef>
#include <vector>

#include "platform/core/Subsystem.h"
#include "platform/particles/EffectsRandom.h"

namespace sq {

class ParticleSystem;

// The particles module's part of the frame (SubsystemSlot::Particles): every
// enabled particle system on an active object steps once per frame on game
// time, in the order they were enabled.
class ParticleWorld final : public Subsystem {
public:
    ParticleWorld();
    // The engine's particle world, installed on first use.
    static ParticleWorld& Get();

    // What every particle system draws from (shapes, spreads).
    EffectsRandom& random() { return random_; }

    void Advance(float dt, float unscaledDt) override;

    size_t systemCount() const { return systems_.size() - holes_; }
    // The enabled systems in step order; a slot is null only while Advance runs.
    const std::vector<ParticleSystem*>& systems() const { return systems_; }

private:
    friend class ParticleSystem;
    void Add(ParticleSystem& system);
    void Remove(ParticleSystem& system);

    // A system enabled during Advance steps from the next frame; one that
    // leaves during it leaves a hole, closed after the pass.
    std::vector<ParticleSystem*> systems_;
    size_t holes_ = 0;
    bool advancing_ = false;
    EffectsRandom random_;
};

}  // namespace sq
