/*
 * Decides the outcome of a simulated ad load from the unit name, pending forced failures,
 * reachability and seeded random draws, in that order. Test units skip the name check and the
 * draws, so they take nothing from the random sequence.
 */
#include "platform/services/SimulatedAdNetwork.h"

#include <algorithm>
#include <string_view>

#include "platform/services/AdNetwork.h"

namespace sq {

SimulatedAdNetwork::SimulatedAdNetwork(uint32_t seed) : rng_(seed ^ 0x5eed'ad5u) {}

bool SimulatedAdNetwork::WellFormedUnit(const std::string& unit)
{
    const std::string prefix = "ca-app-pub-";
    if (!unit.starts_with(prefix)) return false;
    const size_t slash = unit.find('/');
    // Empty parts must be refused here, because the digit check accepts an empty range.
    // "ca-app-pub-12/3" passes, "ca-app-pub-/3" does not.
    if (slash == std::string::npos || slash == prefix.size() || slash + 1 == unit.size()) return false;
    auto digits = [](std::string_view s) {
        return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    return digits(std::string_view(unit).substr(prefix.size(), slash - prefix.size())) &&
           digits(std::string_view(unit).substr(slash + 1));
}

float SimulatedAdNetwork::Draw01()
{
    return std::uniform_real_distribution<float>(0.0f, 1.0f)(rng_);
}

double SimulatedAdNetwork::Latency(bool test)
{
    const float lo = std::max(0.0f, profile.minLatency);
    // Keeps the range from running backwards: a minimum of 0.5 with a maximum of 0.2 gives 0.5
    // every time.
    const float hi = std::max(lo, profile.maxLatency);
    if (test) return lo;
    return lo + (hi - lo) * Draw01();
}

SimulatedAdNetwork::Answer SimulatedAdNetwork::Request(AdKind kind, const std::string& unit,
                                                       bool deviceUnreachable)
{
    const bool test = AdNetwork::IsTestAdUnit(unit);
    Answer a;
    int& forced = failNext_[static_cast<size_t>(kind)];
    // A refused unit name leaves the forced failure pending for the next load of that kind.
    if (!test && !WellFormedUnit(unit)) {
        a.filled = false;
        a.error = {AdError::kInvalidRequest, "Invalid ad unit ID: '" + unit + "'"};
    } else if (forced > 0) {
        --forced;
        a.filled = false;
        a.error = {AdError::kInternalError, "Internal error."};
    } else if (Unreachable(deviceUnreachable)) {
        a.filled = false;
        a.error = {AdError::kNetworkError, "Network error: the ad network cannot be reached."};
    } else if (!test) {
        // Both draws come before either is judged, so the outcome does not change how many numbers
        // a request uses. With a failure rate of 0.1 and a fill rate of 0.8, draws 0.05 and 0.3
        // fail, 0.4 and 0.9 give no fill.
        const float failure = Draw01();
        const float fill = Draw01();
        if (failure < profile.failureRate) {
            a.filled = false;
            a.error = {AdError::kNetworkError, "Network error."};
        } else if (fill >= profile.fillRate) {
            a.filled = false;
            a.error = {AdError::kNoFill, "No fill."};
        }
    }
    if (kind == AdKind::Rewarded)
        a.reward = test ? Reward{"Reward", 10} : Reward{profile.rewardType, profile.rewardAmount};
    a.latency = Latency(test);
    return a;
}

}  // namespace sq
