#pragma once

#include <array>
#include <chrono>
#include <cstddef>

namespace sq {

// The steps of one engine frame, in the order they run.
enum class FrameStep {
    Input,       // hand-offs, input, pointer events
    SceneLoad,   // a finished load switching in
    FixedSteps,  // physics and FixedUpdate
    Update,      // Start and Update
    Sequences,   // delayed calls and timed sequences
    Animation,   // animators, navigation agents, particle systems
    LateUpdate,
    Cameras,     // the camera brain and the canvases' layout
    Render,
    Audio,
    EndOfFrame,  // end-of-frame waits, removals
    Count
};

// Seconds the last frame spent in each step (the inspector shows them).
class FrameStepTimes {
public:
    static constexpr size_t kCount = static_cast<size_t>(FrameStep::Count);

    double seconds(FrameStep step) const { return seconds_[static_cast<size_t>(step)]; }
    static const char* Name(FrameStep step)
    {
        static constexpr const char* kNames[kCount] = {"Input",     "Scene load", "Fixed steps", "Update",
                                                       "Sequences", "Animation",  "LateUpdate",  "Cameras",
                                                       "Render",    "Audio",      "End of frame"};
        return kNames[static_cast<size_t>(step)];
    }

    void Begin() { last_ = Clock::now(); }
    // Closes `step`: the time since the previous mark is its own.
    void Mark(FrameStep step)
    {
        const Clock::time_point now = Clock::now();
        seconds_[static_cast<size_t>(step)] = std::chrono::duration<double>(now - last_).count();
        last_ = now;
    }

private:
    using Clock = std::chrono::steady_clock;
    std::array<double, kCount> seconds_{};
    Clock::time_point last_;
};

}  // namespace sq
