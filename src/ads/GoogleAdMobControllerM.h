#pragma once

#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/reflect/TypeInfo.h"
#include "platform/services/BannerView.h"
#include "platform/services/InterstitialAd.h"
#include "platform/services/RewardedAd.h"

namespace sq {

// The one component through which the game uses the ad SDK. Callers reach
// it through Instance and skip their ad calls while Instance is empty.
class GoogleAdMobControllerM : public Component {
public:
    // The registered controller; empty on devices that get no ads.
    static inline Ref<GoogleAdMobControllerM> Instance;

    static void Reflect(Reflector& r);

    void OnDestroy() override;

    // Each acts on the ad of its kind if there is one, and otherwise does nothing.
    void ShowRectBanner();
    void HideRectBanner();
    void ShowInterstitialAd();
    void ShowRewardedAd();

private:
    std::unique_ptr<BannerView> recBannerView;
    std::unique_ptr<InterstitialAd> interstitialAd;
    std::unique_ptr<RewardedAd> rewardedAd;
};

}  // namespace sq
