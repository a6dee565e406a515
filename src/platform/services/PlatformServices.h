#pragma once

#include <sys/types.h>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Subsystem.h"
#include "platform/services/NetworkReachability.h"

namespace sq {

class AdRuntime;
class AnalyticsLog;
class ReachabilityProbe;

// The services slot of the frame: it owns the device and application state
// of the running engine, the ad SDK's thread and the analytics log, and at
// the start of every frame (before anything reads state) it lets the ad SDK
// finish what is due by the frame's real time, then runs the main-thread
// hand-offs. Game code reaches all of this through the facades (Screen,
// Application, SystemInfo, QualitySettings, MobileAds, Analytics, ...).
class PlatformServices final : public Subsystem {
public:
    PlatformServices();
    ~PlatformServices() override;

    // The engine's services, installed on first use (main thread only).
    static PlatformServices& current();
    // Any thread: the live services, or null when there are none.
    static PlatformServices* live();

    void BeginFrame() override;

    // Main-thread hand-off: runs at the start of the next frame, in order.
    void Post(std::function<void()> action);
    // Runs what was posted so far (what those post runs next time).
    void DrainPosted();

    AdRuntime& ads();  // started on first use
    AnalyticsLog& analytics();
    bool adsStarted() const { return ads_ != nullptr; }

    // Device and application state, read and written by the facades.
    struct Display {
        int displayWidth = 1280, displayHeight = 720;
        std::vector<int> refreshRates{60};
        int width = 1280, height = 720;
        bool fullScreen = false;
        int overlays = 0;  // system overlays on screen
    } display;
    struct Quality {
        std::vector<std::string> names{"Very Low", "Low", "Medium", "High", "Very High", "Ultra"};
        int level = 2;
    } quality;
    int memoryOverrideMb = -1;
    // The device's reachability as set from outside (command line, console,
    // tests): what every headless run reads, so it repeats exactly. Only
    // with probeReachability (the window app) does the real network answer.
    NetworkReachability reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
    bool probeReachability = false;
    bool quitRequested = false;
    int targetFrameRate = -1;
    std::string urlOpener = "xdg-open";

    ReachabilityProbe& reachabilityProbe();  // started on first use
    // What Application::internetReachability answers.
    NetworkReachability deviceReachability();
    // Children started by OpenURL, reaped without blocking.
    void AdoptChild(pid_t pid);

private:
    void ReapChildren();

    std::unique_ptr<AdRuntime> ads_;
    std::unique_ptr<AnalyticsLog> analytics_;
    std::unique_ptr<ReachabilityProbe> reachability_;
    std::vector<pid_t> children_;

    std::mutex postedMutex_;
    std::vector<std::function<void()>> posted_, running_;
    bool lastFocus_ = true, lastWindowFocus_ = true;
};

}  // namespace sq
