#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "platform/services/NetworkReachability.h"

namespace sq {

// The real reachability check behind Application::internetReachability: a
// background thread opens a non-blocking TCP connection to a well-known
// address with a short timeout, again every little while. Frames only read
// the last answer. Until the first answer, the device counts as reachable
// when a network interface other than loopback is up with an address.
class ReachabilityProbe {
public:
    ReachabilityProbe();
    ~ReachabilityProbe();
    ReachabilityProbe(const ReachabilityProbe&) = delete;
    ReachabilityProbe& operator=(const ReachabilityProbe&) = delete;

    NetworkReachability current() const;

    // The interfaces-only answer, instant.
    static NetworkReachability FromInterfaces();

private:
    void Run();
    bool ProbeOnce();

    std::atomic<int> state_{-1};  // -1: no answer yet, else a NetworkReachability
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    int stopPipe_[2] = {-1, -1};  // wakes a probe that is waiting on its connection
    std::thread thread_;
};

}  // namespace sq
