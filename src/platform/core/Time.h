#pragma once

namespace sq {

namespace detail {
// The values Time publishes.
struct TimeClock {
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    float time = 0;
    float unscaledTime = 0;
    float realtimeSinceStartup = 0;
    float fixedTime = 0;
    double timeAsDouble = 0;
    double fixedTimeAsDouble = 0;
    double realtimeSinceStartupAsDouble = 0;
    int frameCount = 0;
    bool inFixedTimeStep = false;
};
}  // namespace detail

// The frame's clock as game code reads it. The engine keeps its clocks in
// double (no drift over a long run) and publishes them here as floats at the
// start of every frame, from the real delta its caller gives. Everything is
// read-only outside the engine except the two settings a game chooses:
// `timeScale` (0 freezes game time, fixed steps, delayed calls and game-time
// waits) and `fixedDeltaTime`.
class Time {
    static inline detail::TimeClock clock_;  // only the engine writes it
    friend class Engine;

public:
    static inline const float& deltaTime = clock_.deltaTime;  // game s of this frame (the fixed step inside FixedUpdate)
    static inline const float& unscaledDeltaTime = clock_.unscaledDeltaTime;  // real s of this frame, capped at 1/3 s
    static inline const float& time = clock_.time;                  // game s since boot
    static inline const float& unscaledTime = clock_.unscaledTime;  // capped real s since boot
    static inline const float& realtimeSinceStartup = clock_.realtimeSinceStartup;  // real s since boot, uncapped
    static inline const float& fixedTime = clock_.fixedTime;  // game s at the last fixed step
    static inline const double& timeAsDouble = clock_.timeAsDouble;
    static inline const double& fixedTimeAsDouble = clock_.fixedTimeAsDouble;
    static inline const double& realtimeSinceStartupAsDouble = clock_.realtimeSinceStartupAsDouble;
    static inline const int& frameCount = clock_.frameCount;
    static inline const bool& inFixedTimeStep = clock_.inFixedTimeStep;

    static inline float timeScale = 1;  // game s per real s; negative or NaN reads as 0
    static inline float fixedDeltaTime = 0.02f;  // game s per fixed step; 0 or less means 0.02

    // Longest real frame the clock counts; a longer hitch counts as this.
    static constexpr float kMaximumDeltaTime = 1.0f / 3.0f;
    // Fixed steps of one frame cover at most this much game time (at least
    // one step): at a high time scale physics falls behind game time rather
    // than one frame running hundreds of steps. It depends only on the
    // frame's inputs, so runs with the same inputs stay the same.
    static constexpr float kMaximumFixedStepTimePerFrame = kMaximumDeltaTime;
};

}  // namespace sq
