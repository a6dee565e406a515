/*
 * Passes SDK start-up, its state and the ad inspector on to the current AdRuntime, moving the
 * callbacks along with the calls.
 */
#include "platform/services/MobileAds.h"

#include "platform/services/AdRuntime.h"

namespace sq {

void MobileAds::Initialize(std::function<void(const InitializationStatus&)> completion)
{
    AdRuntime::Current().Initialize(std::move(completion));
}

bool MobileAds::initialized()
{
    return AdRuntime::Current().initialized();
}

void MobileAds::OpenAdInspector(std::function<void(const AdError*)> callback)
{
    AdRuntime::Current().OpenInspector(std::move(callback));
}

}  // namespace sq
