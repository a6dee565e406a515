#pragma once

namespace sq {

// The thread that runs the engine's frames: the one that made the engine.
// Scene objects, components and scene loads belong to it alone; other
// threads (the ad SDK's) hand their work over through the main-thread
// hand-off. Development builds check it in the calls that change the world,
// so a handler that touches objects from another thread fails at once
// instead of only when the threads happen to overlap.
class MainThread {
public:
    // The calling thread becomes the main thread (the engine's constructor).
    static void Adopt();
    static bool IsCurrent();
    // Development builds: from any other thread, logs `what` and aborts.
    // Release builds: nothing.
    static void Check(const char* what)
    {
#if SQ_DEVELOPMENT_BUILD
        if (!IsCurrent()) Fail(what);
#else
        (void)what;
#endif
    }

private:
    [[noreturn]] static void Fail(const char* what);
};

}  // namespace sq
