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

    // The device's reachability. Headless runs never touch the real
    // network: they read the value set by SetReachability (`--offline`,
    // `--online`, the console's `network` command), reachable over the local
    // network until set. After UseReachabilityProbe (the window app), the
    // last result of a real check on a background thread that never holds
    // up a frame; until its first answer, whether a network interface is up.
    static NetworkReachability internetReachability();
    // Fixes the reachability (and stops the probe): what the console sets.
    static void SetReachability(NetworkReachability reachability);
    // --offline / --online: NotReachable or ReachableViaLocalAreaNetwork.
    static void SetOffline(bool offline);
    static bool offline();
    // True: reachable over the local network without a real check, as
    // SetOffline(false). False leaves the reachability as it is (an offline
    // switch set before still holds).
    static void SetOnline(bool online);
    // The window app asks the real network from now on.
    static void UseReachabilityProbe();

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
