#pragma once

#include <cstdint>
#include <string>

#include "platform/services/AdError.h"
#include "platform/services/AdEvent.h"
#include "platform/services/AdPosition.h"
#include "platform/services/AdRequest.h"
#include "platform/services/AdSize.h"
#include "platform/services/AdValue.h"

namespace sq {

// A banner: a strip of ad at a fixed place on the screen. It shows as soon
// as it is created unless hidden; a load fills it. Destroyed with its object.
class BannerView {
public:
    BannerView(std::string adUnitId, AdSize size, AdPosition position);
    ~BannerView();
    BannerView(const BannerView&) = delete;
    BannerView& operator=(const BannerView&) = delete;

    void LoadAd(const AdRequest& request);
    void Show();
    void Hide();
    // Removes it from the screen for good; later calls do nothing.
    void Destroy();

    const std::string& adUnitId() const { return adUnitId_; }

    AdEvent<> OnAdLoaded;
    AdEvent<const AdError&> OnAdFailedToLoad;
    AdEvent<> OnAdOpening;  // the player tapped it: its page covers the game
    AdEvent<> OnAdClosed;   // back to the game
    AdEvent<const AdValue&> OnPaidEvent;

private:
    std::string adUnitId_;
    uint64_t id_ = 0;
};

}  // namespace sq
