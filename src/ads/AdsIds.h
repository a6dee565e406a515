#pragma once

#include <string>

#include "platform/reflect/TypeInfo.h"

namespace sq {

// The ad unit identifiers of one set of ads (production or the SDK's test units).
struct AdsIds {
    std::string AppId;  // carried along; the controller never passes it to the SDK
    std::string BannerId;  // the standard banner and the rectangle banner
    std::string InterstitialId;
    std::string RewardedId;
    std::string AppOpenId;

    static void Reflect(Reflector& r)
    {
        r.Field("AppId", &AdsIds::AppId);
        r.Field("BannerId", &AdsIds::BannerId);
        r.Field("InterstitialId", &AdsIds::InterstitialId);
        r.Field("RewardedId", &AdsIds::RewardedId);
        r.Field("AppOpenId", &AdsIds::AppOpenId);
    }
};

}  // namespace sq
