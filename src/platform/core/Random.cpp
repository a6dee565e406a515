/*
 * Spreads one 32-bit seed over four shared state words, which each draw steps; nothing locks them,
 * so results depend on call order.
 */
#include "platform/core/Random.h"

namespace sq {

namespace {
uint32_t Rotl(uint32_t x, int k)
{
    return (x << k) | (x >> (32 - k));
}
uint32_t SplitMix(uint32_t& z)
{
    z += 0x9E3779B9u;
    uint32_t r = z;
    r = (r ^ (r >> 16)) * 0x85EBCA6Bu;
    r = (r ^ (r >> 13)) * 0xC2B2AE35u;
    return r ^ (r >> 16);
}
}  // namespace

void Random::InitState(uint32_t seed)
{
    for (auto& s : s_)
        s = SplitMix(seed);
    // An all-zero state would only ever step to zero.
    if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
}

uint32_t Random::Next()
{
    const uint32_t result = Rotl(s_[1] * 5, 7) * 9;
    const uint32_t t = s_[1] << 9;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 11);
    return result;
}

int Random::Range(int min, int maxExclusive)
{
    // An empty range consumes no draw.
    if (maxExclusive <= min) return min;
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
    // The product's high half scales without modulo: span 6 and draw 0x80000000 give offset 3.
    return static_cast<int>(min + static_cast<int64_t>((static_cast<uint64_t>(Next()) * span) >> 32));
}

float Random::Range(float min, float maxInclusive)
{
    return min + (maxInclusive - min) * value();
}

float Random::value()
{
    // 24 bits fit a float exactly; the largest gives exactly 1.
    return static_cast<float>(Next() >> 8) / static_cast<float>((1u << 24) - 1);
}

}  // namespace sq
