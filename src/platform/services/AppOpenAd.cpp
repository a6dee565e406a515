/*
 * Passes an app-open ad's calls on to the shared AdRuntime, which knows the ad by its id.
 */
#include "platform/services/AppOpenAd.h"

#include "platform/services/AdRuntime.h"

namespace sq {

void AppOpenAd::LoadAd(std::string adUnitId, ScreenOrientation orientation, const AdRequest& request,
                       LoadCallback completion)
{
    AdRuntime::Current().LoadAppOpen(std::move(adUnitId), orientation, request, std::move(completion));
}

AppOpenAd::AppOpenAd(std::string adUnitId, uint64_t id) : adUnitId_(std::move(adUnitId)), id_(id)
{
    AdRuntime::Current().Adopt(id_, this);
}

AppOpenAd::~AppOpenAd()
{
    Destroy();
}

void AppOpenAd::Show()
{
    if (id_) AdRuntime::Current().Show(id_);
}

void AppOpenAd::Destroy()
{
    if (!id_) return;
    // Live() rather than Current(), which would start the SDK just to drop an ad.
    if (AdRuntime* ads = AdRuntime::Live()) ads->Destroy(id_);
    // Makes a later Show, or the destructor's own Destroy, do nothing.
    id_ = 0;
}

}  // namespace sq
