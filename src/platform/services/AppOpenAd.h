#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/services/AdError.h"
#include "platform/services/AdEvent.h"
#include "platform/services/AdRequest.h"
#include "platform/services/AdValue.h"
#include "platform/services/ScreenOrientation.h"

namespace sq {

// A full-screen ad shown when the app comes back to the front. The SDK
// makes it: LoadAd hands the loaded ad, or an error, to the completion.
class AppOpenAd {
public:
    // `error` is null on success, and then `ad` is set.
    using LoadCallback = std::function<void(std::unique_ptr<AppOpenAd> ad, const AdError* error)>;

    static void LoadAd(std::string adUnitId, ScreenOrientation orientation, const AdRequest& request,
                       LoadCallback completion);

    ~AppOpenAd();
    AppOpenAd(const AppOpenAd&) = delete;
    AppOpenAd& operator=(const AppOpenAd&) = delete;

    // Already shown: OnAdFailedToPresentFullScreenContent.
    void Show();
    void Destroy();

    const std::string& adUnitId() const { return adUnitId_; }

    AdEvent<> OnAdDidDismissFullScreenContent;
    AdEvent<const AdError&> OnAdFailedToPresentFullScreenContent;
    AdEvent<> OnAdDidPresentFullScreenContent;
    AdEvent<> OnAdDidRecordImpression;
    AdEvent<const AdValue&> OnPaidEvent;

private:
    friend class AdRuntime;
    AppOpenAd(std::string adUnitId, uint64_t id);

    std::string adUnitId_;
    uint64_t id_ = 0;
};

}  // namespace sq
