/*
 * Resizes the channel block and compacts the live particles, keeping them at the front of every
 * channel.
 */
#include "platform/particles/ParticlePool.h"

#include <algorithm>

namespace sq {

void ParticlePool::SetCapacity(int capacity)
{
    capacity = std::max(capacity, 0);
    if (capacity == capacity_) return;
    // For 10 particles the stride is 16, so a loop in blocks of 8 stays inside the channel.
    const int stride = (capacity + kBlock - 1) / kBlock * kBlock;
    // Zeroed, so that padding starts out finite.
    auto data = std::make_unique<float[]>(static_cast<size_t>(stride) * kChannelCount);
    // Shrinking below the live count drops the particles at the end.
    const int keep = std::min(count_, capacity);
    for (int c = 0; c < kChannelCount && keep > 0; ++c) {
        const float* from = data_.get() + static_cast<size_t>(c) * static_cast<size_t>(stride_);
        std::copy(from, from + keep, data.get() + static_cast<size_t>(c) * static_cast<size_t>(stride));
    }
    data_ = std::move(data);
    capacity_ = capacity;
    stride_ = stride;
    count_ = keep;
}

void ParticlePool::RemoveExpired()
{
    const float* age = (*this)[Age];
    const float* life = (*this)[Lifetime];
    int n = count_;
    for (int i = 0; i < n;) {
        // NaN ages count as expired too: a particle that went bad leaves.
        if (age[i] < life[i]) {
            ++i;
            continue;
        }
        // i stays put after a removal, because the particle moved in from the end has not been
        // tested yet.
        --n;
        if (i != n) {
            for (int c = 0; c < kChannelCount; ++c) {
                float* channel = (*this)[static_cast<Channel>(c)];
                channel[i] = channel[n];
            }
        }
    }
    count_ = n;
}

}  // namespace sq
