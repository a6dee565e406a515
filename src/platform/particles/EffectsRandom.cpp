#include "platform/particles/EffectsRandom.h"

namespace sq {

namespace {
constexpr uint64_t kMultiplier = 6364136223846793005ull;
constexpr uint64_t kIncrement = 1442695040888963407ull;  // odd: the full period
}  // namespace

EffectsRandom::EffectsRandom(uint32_t seed)
{
    // A different start from the game's stream for the same seed.
    Next();
    state_ += 0x5EFFEC75ull ^ (static_cast<uint64_t>(seed) << 16);
    Next();
}

uint32_t EffectsRandom::Next()
{
    const uint64_t old = state_;
    state_ = old * kMultiplier + kIncrement;
    const auto xorShifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<uint32_t>(old >> 59u);
    return (xorShifted >> rot) | (xorShifted << ((32u - rot) & 31u));
}

float EffectsRandom::value()
{
    return static_cast<float>(Next() >> 8) / static_cast<float>((1u << 24) - 1);
}

}  // namespace sq
