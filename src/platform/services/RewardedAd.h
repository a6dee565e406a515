#pragma once

#include <cstdint>
#include <string>

#include "platform/services/AdError.h"
#include "platform/services/AdEvent.h"
#include "platform/services/AdRequest.h"
#include "platform/services/AdValue.h"
#include "platform/services/Reward.h"

namespace sq {

// A full-screen ad the player chooses to watch for a reward. Watched to its
// end, it raises OnUserEarnedReward before OnAdClosed. Destroyed with its object.
class RewardedAd {
public:
    explicit RewardedAd(std::string adUnitId);
    ~RewardedAd();
    RewardedAd(const RewardedAd&) = delete;
    RewardedAd& operator=(const RewardedAd&) = delete;

    void LoadAd(const AdRequest& request);
    bool IsLoaded() const;
    // Not loaded (or already shown): OnAdFailedToShow.
    void Show();
    void Destroy();
    // What watching it grants (known once loaded).
    Reward GetRewardItem() const;

    const std::string& adUnitId() const { return adUnitId_; }

    AdEvent<> OnAdLoaded;
    AdEvent<const AdError&> OnAdFailedToLoad;
    AdEvent<> OnAdOpening;
    AdEvent<const AdError&> OnAdFailedToShow;
    AdEvent<const Reward&> OnUserEarnedReward;
    AdEvent<> OnAdClosed;
    AdEvent<> OnAdDidRecordImpression;
    AdEvent<const AdValue&> OnPaidEvent;

private:
    std::string adUnitId_;
    uint64_t id_ = 0;
};

}  // namespace sq
