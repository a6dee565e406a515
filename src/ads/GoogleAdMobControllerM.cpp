#include "ads/GoogleAdMobControllerM.h"

namespace sq {

void GoogleAdMobControllerM::OnDestroy()
{
    if (Instance.get() == this) Instance = nullptr;
}

void GoogleAdMobControllerM::ShowRectBanner()
{
    if (recBannerView) recBannerView->Show();
}

void GoogleAdMobControllerM::HideRectBanner()
{
    if (recBannerView) recBannerView->Hide();
}

void GoogleAdMobControllerM::ShowInterstitialAd()
{
    if (interstitialAd && interstitialAd->IsLoaded()) interstitialAd->Show();
}

void GoogleAdMobControllerM::ShowRewardedAd()
{
    if (rewardedAd && rewardedAd->IsLoaded()) rewardedAd->Show();
}

void GoogleAdMobControllerM::Reflect(Reflector& r)
{
    r.Static("Instance", &GoogleAdMobControllerM::Instance);
    r.Operation("ShowRectBanner", &GoogleAdMobControllerM::ShowRectBanner);
    r.Operation("HideRectBanner", &GoogleAdMobControllerM::HideRectBanner);
    r.Operation("ShowInterstitialAd", &GoogleAdMobControllerM::ShowInterstitialAd);
    r.Operation("ShowRewardedAd", &GoogleAdMobControllerM::ShowRewardedAd);
}

}  // namespace sq
