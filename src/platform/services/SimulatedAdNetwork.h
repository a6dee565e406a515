#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <string>

#include "platform/services/AdError.h"
#include "platform/services/AdKind.h"
#include "platform/services/AdNetworkProfile.h"
#include "platform/services/Reward.h"

namespace sq {

// The network behind the simulated ad SDK: whether a request fills, fails
// or is refused, and how long the answer takes. Draws come from the
// engine's seed in the order of the game's requests.
class SimulatedAdNetwork {
public:
    explicit SimulatedAdNetwork(uint32_t seed);

    AdNetworkProfile profile;
    // The network's own state: none follows the device's reachability.
    std::optional<bool> offline;

    struct Answer {
        bool filled = true;
        AdError error;
        double latency = 0;  // seconds until the answer
        Reward reward;       // rewarded ads
    };
    // The answer to a load of `kind` from `unit`; `deviceUnreachable`: the
    // device has no network, which counts while the network follows it.
    Answer Request(AdKind kind, const std::string& unit, bool deviceUnreachable);
    bool Unreachable(bool deviceUnreachable) const { return offline ? *offline : deviceUnreachable; }
    // The next load of that kind fails with an internal error, once per call.
    void FailNextLoad(AdKind kind) { ++failNext_[static_cast<size_t>(kind)]; }

    // Real ad unit identifiers look like "ca-app-pub-<16 digits>/<10 digits>".
    static bool WellFormedUnit(const std::string& unit);

private:
    float Draw01();
    double Latency(bool test);

    std::mt19937 rng_;
    std::array<int, 4> failNext_{};
};

}  // namespace sq
