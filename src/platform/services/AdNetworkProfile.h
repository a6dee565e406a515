#pragma once

#include <string>

namespace sq {

// How the simulated ad network behaves for real ad unit identifiers: how
// often it fills, how long it takes, how often it fails. The SDK's published
// test units always fill after the shortest latency. Times are seconds of
// the engine's real time; draws come from the engine's seed, so a run with
// the same seed sees the same network.
struct AdNetworkProfile {
    float fillRate = 0.9f;      // share of requests that get an ad
    float failureRate = 0.02f;  // share of requests that fail with a network error
    float minLatency = 0.3f;    // load latency range
    float maxLatency = 1.2f;
    float initLatency = 0.25f;  // until the initialisation callback
    // Raise ad events straight on the SDK's thread instead of handing them
    // to the main thread.
    bool eventsOnSdkThread = false;
    float interstitialCloseDelay = 5;  // until the overlay's close button shows
    float rewardedDuration = 15;       // until a rewarded ad has been watched
    std::string rewardType = "coins";  // the reward of real rewarded units
    double rewardAmount = 1;
};

}  // namespace sq
