#pragma once

#include <cstdint>

namespace sq {

// The random stream of visual effects (PCG32), apart from the game's Random:
// how many confetti particles a burst throws must not move the next
// gameplay draw. Seeded from the engine's seed, so a run with the same seed
// looks the same too.
class EffectsRandom {
public:
    explicit EffectsRandom(uint32_t seed);
    // A float in [0, 1].
    float value();
    // A float in [min, maxInclusive].
    float Range(float min, float maxInclusive) { return min + (maxInclusive - min) * value(); }

private:
    uint32_t Next();

    uint64_t state_ = 0;
};

}  // namespace sq
