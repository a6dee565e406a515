#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/AudioSamples.h"

namespace sq {

// One generated sound, made once per process however many engines and clips
// use it: a worker makes it in the background, or whoever needs it first
// makes it on the spot. The generator is a pure function of its name, so
// the samples are the same whichever thread makes them.
class GeneratedClip {
public:
    // Checked samples (finite, whole frames), shared read-only.
    struct Made {
        std::shared_ptr<const std::vector<float>> data;  // null when the generator failed
        int channels = 1;
        int frequency = 0;
        std::string error;  // why the generator failed
    };

    explicit GeneratedClip(std::function<AudioSamples()> make) : make_(std::move(make)) {}

    // Hands the making to the clip workers (urgent: ahead of the others).
    static void Schedule(const std::shared_ptr<GeneratedClip>& clip, bool urgent = false);
    // The samples: made now on this thread unless a worker has begun them,
    // in which case this waits for it.
    const Made& Get();
    bool ready() const;

private:
    enum class State { Queued, Making, Made };

    void MakeHere(std::unique_lock<std::mutex>& lock);

    std::function<AudioSamples()> make_;
    mutable std::mutex mutex_;
    std::condition_variable made_;
    State state_ = State::Queued;
    Made result_;
};

}  // namespace sq
