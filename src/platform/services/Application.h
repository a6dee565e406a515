#pragma once

#include <string>
#include <string_view>

#include "platform/services/NetworkReachability.h"

namespace sq {

// The application: its version, the network, the browser, quitting and the
// frame rate it asks the window backend for.
class Application {
public:
    // The version of this build ("0.1.0").
    static const char* version();

    // The last result of a real reachability check, which runs on a
    // background thread and never holds up a frame; until the first check
    // has answered, whether the device has a network interface up. With
    // the offline switch on, always NotReachable.
    static NetworkReachability internetReachability();
    // --offline.
    static void SetOffline(bool offline);
    static bool offline();
    // Counts as reachable without a real check, so an online run is the same
    // everywhere (the offline switch still wins).
    static void SetOnline(bool online);

    // Hands an http or https address to the desktop's opener (xdg-open),
    // started directly, never through a shell. Anything else is refused with
    // a log line. True if the opener was started.
    static bool OpenURL(std::string_view url);
    // The program OpenURL starts, looked up on PATH.
    static void SetUrlOpener(std::string program);

    // Asks the app to end after this frame; the app's loop reads quitRequested().
    // Analytics are flushed at once.
    static void Quit();
    static bool quitRequested();

    // Frames per second the window backend aims for; -1: the platform's default.
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);
};

}  // namespace sq
