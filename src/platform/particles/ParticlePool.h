#pragma once

#include <cstdint>
#include <memory>

namespace sq {

// The live particles of one system as a structure of arrays: one float array
// per channel in a single block sized once for the system's particle budget,
// so a frame's simulation walks contiguous memory and allocates nothing.
// Particles [0, count) are alive; the order is not stable. Each channel is
// padded to whole blocks of kBlock floats, so a loop over paddedCount() runs
// in fixed-size blocks the compiler turns into vector code; slots past the
// count hold stale but finite values and are overwritten when used.
class ParticlePool {
public:
    static constexpr int kBlock = 8;

    enum Channel : int {
        PositionX,
        PositionY,
        PositionZ,
        VelocityX,
        VelocityY,
        VelocityZ,
        Age,       // seconds since emission
        Lifetime,  // seconds it lives in all
        Size,      // start size (m)
        // The start colour.
        ColorR,
        ColorG,
        ColorB,
        ColorA,
        kChannelCount
    };

    // Reallocates for `capacity` particles, keeping the first ones that fit.
    void SetCapacity(int capacity);
    int capacity() const { return capacity_; }
    int count() const { return count_; }
    // The count rounded up to whole blocks; never past the channel's end.
    int paddedCount() const { return (count_ + kBlock - 1) / kBlock * kBlock; }
    bool full() const { return count_ >= capacity_; }

    float* operator[](Channel c)
    {
        return data_.get() + static_cast<size_t>(c) * static_cast<size_t>(stride_);
    }
    const float* operator[](Channel c) const
    {
        return data_.get() + static_cast<size_t>(c) * static_cast<size_t>(stride_);
    }

    // The slot of a new particle, its channels unset; -1 when full.
    int Push() { return count_ < capacity_ ? count_++ : -1; }
    void Clear() { count_ = 0; }
    // Drops every particle whose age has reached its lifetime, filling each
    // gap with the last live particle.
    void RemoveExpired();

private:
    std::unique_ptr<float[]> data_;
    int capacity_ = 0;
    int stride_ = 0;  // floats per channel: the capacity in whole blocks
    int count_ = 0;
};

}  // namespace sq
