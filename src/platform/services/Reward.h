#pragma once

#include <string>

namespace sq {

// What a watched rewarded ad grants, as the ad unit is configured.
struct Reward {
    std::string type;
    double amount = 0;
};

}  // namespace sq
