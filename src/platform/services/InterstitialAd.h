#pragma once

#include <cstdint>
#include <string>

#include "platform/services/AdError.h"
#include "platform/services/AdEvent.h"
#include "platform/services/AdRequest.h"
#include "platform/services/AdValue.h"

namespace sq {

// A full-screen ad between moments of play. Load it, wait for OnAdLoaded,
// show it once. Destroyed with its object.
class InterstitialAd {
public:
    explicit InterstitialAd(std::string adUnitId);
    ~InterstitialAd();
    InterstitialAd(const InterstitialAd&) = delete;
    InterstitialAd& operator=(const InterstitialAd&) = delete;

    void LoadAd(const AdRequest& request);
    bool IsLoaded() const;
    // Not loaded (or already shown): OnAdFailedToShow.
    void Show();
    void Destroy();

    const std::string& adUnitId() const { return adUnitId_; }

    AdEvent<> OnAdLoaded;
    AdEvent<const AdError&> OnAdFailedToLoad;
    AdEvent<> OnAdOpening;
    AdEvent<> OnAdClosed;
    AdEvent<> OnAdDidRecordImpression;
    AdEvent<const AdError&> OnAdFailedToShow;
    AdEvent<const AdValue&> OnPaidEvent;

private:
    std::string adUnitId_;
    uint64_t id_ = 0;
};

}  // namespace sq
