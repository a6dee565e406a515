/*
 * Makes one sound's samples a single time, whoever asks first. The task posted by Schedule and a
 * caller of Get compete for a clip in the Queued state; the winner moves it to Making inside
 * MakeHere, and a later caller of Get waits on made_ until it is Made.
 */
#include "platform/audio/GeneratedClip.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/ClipWorkers.h"

namespace sq {

void GeneratedClip::Schedule(const std::shared_ptr<GeneratedClip>& clip, bool urgent)
{
    std::weak_ptr<GeneratedClip> weak = clip;
    ClipWorkers::Post(
        [weak] {
            // A clip forgotten before its turn came is not made at all.
            std::shared_ptr<GeneratedClip> c = weak.lock();
            if (!c) return;
            std::unique_lock<std::mutex> lock(c->mutex_);
            if (c->state_ == State::Queued) c->MakeHere(lock);
        },
        urgent);
}

const GeneratedClip::Made& GeneratedClip::Get()
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (state_ == State::Queued) {
        MakeHere(lock);
    } else {
        made_.wait(lock, [this] { return state_ == State::Made; });
    }
    return result_;
}

bool GeneratedClip::ready() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return state_ == State::Made;
}

void GeneratedClip::MakeHere(std::unique_lock<std::mutex>& lock)
{
    // Claimed before the lock is dropped, so no other thread starts the generator too while it
    // runs unlocked.
    state_ = State::Making;
    lock.unlock();
    AudioSamples samples = make_ ? make_() : AudioSamples{};
    Made made;
    made.error = AudioClip::Prepare(samples.data, samples.channels, samples.frequency);
    if (made.error.empty()) {
        made.channels = samples.channels;
        made.frequency = samples.frequency;
        made.data = std::make_shared<const std::vector<float>>(std::move(samples.data));
    }
    lock.lock();
    // A failed check also ends in Made, with null data and the error text, so waiters wake either
    // way.
    result_ = std::move(made);
    state_ = State::Made;
    made_.notify_all();
}

}  // namespace sq
