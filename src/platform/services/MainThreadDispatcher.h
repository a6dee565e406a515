#pragma once

#include <functional>

namespace sq {

// The main-thread hand-off: an action queued from any thread runs on the
// main thread at the start of the next frame, before input, in the order
// queued. Actions queued by a running action wait for the frame after.
class MainThreadDispatcher {
public:
    static void Enqueue(std::function<void()> action);
    // True on the thread that runs the engine's frames.
    static bool OnMainThread();
};

}  // namespace sq
