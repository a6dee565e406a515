#pragma once

#include <functional>

#include "platform/services/AdError.h"
#include "platform/services/InitializationStatus.h"

namespace sq {

// The ad SDK's entry point. Its work runs on a thread of its own, paced by
// the engine's real time: every frame waits for that thread to finish what
// is due by the frame's time, so a headless run with the same seed is the
// same run, while callbacks still arrive from another thread.
class MobileAds {
public:
    // The completion arrives on the SDK's thread after a short latency; hand
    // work for the object world to the main thread (MainThreadDispatcher).
    static void Initialize(std::function<void(const InitializationStatus&)> completion);
    static bool initialized();

    // Opens the ad inspector; the callback gets an error, or null when it opened.
    static void OpenAdInspector(std::function<void(const AdError* error)> callback);
};

}  // namespace sq
