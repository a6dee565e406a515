#pragma once

#include <cstdint>

namespace sq {

// The game's seeded generator (xoshiro128**): the same seed gives the same run.
class Random {
public:
    static void InitState(uint32_t seed);
    // An integer in [min, maxExclusive); min when the range is empty.
    static int Range(int min, int maxExclusive);
    // A float in [min, maxInclusive].
    static float Range(float min, float maxInclusive);
    // A float in [0, 1].
    static float value();

private:
    static uint32_t Next();
    static inline uint32_t s_[4] = {0x9E3779B9u, 0x243F6A88u, 0xB7E15162u, 0x85A308D3u};
};

}  // namespace sq
