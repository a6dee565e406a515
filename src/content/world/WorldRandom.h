#pragma once

#include <cstdint>

namespace sq {

// The world generators' own seeded sequence (SplitMix64). Kept apart from the
// game's Random so that building a world never shifts the draws of play: the
// same seed gives the same world, and the same level run after it.
class WorldRandom {
public:
    explicit WorldRandom(uint64_t seed) : state_(seed) {}

    uint64_t Next()
    {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // A float in [0, 1).
    float Value() { return static_cast<float>(Next() >> 40) * (1.0f / 16777216.0f); }
    // A float in [min, max).
    float Range(float min, float max) { return min + (max - min) * Value(); }

    // A hash of a lattice point and a seed, in [0, 1): the noise's corner values.
    static float Lattice(int32_t x, int32_t z, uint32_t seed)
    {
        WorldRandom r((static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32 | static_cast<uint32_t>(z)) ^
                      (static_cast<uint64_t>(seed) * 0xD1B54A32D192ED03ull));
        return r.Value();
    }

private:
    uint64_t state_;
};

}  // namespace sq
