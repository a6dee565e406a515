#pragma once

#include <cstdint>

namespace sq {

class EnumReflector;

// Whether the device can reach the internet, and how.
enum class NetworkReachability : int32_t {
    NotReachable = 0,
    ReachableViaCarrierDataNetwork = 1,
    ReachableViaLocalAreaNetwork = 2
};

void ReflectEnum(EnumReflector& r, NetworkReachability*);

}  // namespace sq
