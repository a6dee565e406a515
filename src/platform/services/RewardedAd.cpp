/*
 * Works a rewarded ad through its runtime entry, addressed by the id that Create returned. Once
 * Destroy has set the id to zero, a load or show does nothing and GetRewardItem gives an empty
 * Reward with amount 0.
 */
#include "platform/services/RewardedAd.h"

#include "platform/services/AdRuntime.h"

namespace sq {

RewardedAd::RewardedAd(std::string adUnitId) : adUnitId_(std::move(adUnitId))
{
    id_ = AdRuntime::Current().Create(this, adUnitId_);
}

RewardedAd::~RewardedAd()
{
    Destroy();
}

void RewardedAd::LoadAd(const AdRequest& request)
{
    if (id_) AdRuntime::Current().Load(id_, request);
}

bool RewardedAd::IsLoaded() const
{
    return id_ && AdRuntime::Current().IsLoaded(id_);
}

void RewardedAd::Show()
{
    if (id_) AdRuntime::Current().Show(id_);
}

void RewardedAd::Destroy()
{
    // The destructor comes here again after an explicit Destroy, so a second call must end early.
    if (!id_) return;
    if (AdRuntime* ads = AdRuntime::Live()) ads->Destroy(id_);
    id_ = 0;
}

Reward RewardedAd::GetRewardItem() const
{
    return id_ ? AdRuntime::Current().RewardOf(id_) : Reward{};
}

}  // namespace sq
