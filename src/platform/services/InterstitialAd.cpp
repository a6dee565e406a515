/*
 * Drives a full-screen ad through the runtime entry whose id the constructor gets from Create.
 * Zero marks a destroyed ad: IsLoaded then answers false and the other calls return without
 * reaching the runtime.
 */
#include "platform/services/InterstitialAd.h"

#include "platform/services/AdRuntime.h"

namespace sq {

InterstitialAd::InterstitialAd(std::string adUnitId) : adUnitId_(std::move(adUnitId))
{
    id_ = AdRuntime::Current().Create(this, adUnitId_);
}

InterstitialAd::~InterstitialAd()
{
    Destroy();
}

void InterstitialAd::LoadAd(const AdRequest& request)
{
    if (id_) AdRuntime::Current().Load(id_, request);
}

bool InterstitialAd::IsLoaded() const
{
    return id_ && AdRuntime::Current().IsLoaded(id_);
}

void InterstitialAd::Show()
{
    if (id_) AdRuntime::Current().Show(id_);
}

void InterstitialAd::Destroy()
{
    if (!id_) return;
    if (AdRuntime* ads = AdRuntime::Live()) ads->Destroy(id_);
    id_ = 0;
}

}  // namespace sq
