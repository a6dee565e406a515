#pragma once

namespace sq {

// The frame's clock. The engine writes these at the start of every frame from
// the real delta its caller gives; game code reads them and may set
// `timeScale` (0 freezes game time, fixed steps, delayed calls and game-time
// waits).
struct Time {
    static inline float deltaTime = 0;          // game seconds of this frame (fixed step inside FixedUpdate)
    static inline float unscaledDeltaTime = 0;  // real seconds of this frame, capped at 1/3 s
    static inline float timeScale = 1;
    static inline float time = 0;                  // game seconds since boot
    static inline float unscaledTime = 0;          // capped real seconds since boot
    static inline float realtimeSinceStartup = 0;  // real seconds since boot, uncapped
    static inline float fixedDeltaTime = 0.02f;
    static inline float fixedTime = 0;  // game time of the last fixed step
    static inline int frameCount = 0;
    static inline bool inFixedTimeStep = false;

    static constexpr float kMaximumDeltaTime = 1.0f / 3.0f;
};

}  // namespace sq
