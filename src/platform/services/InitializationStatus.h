#pragma once

#include <string>
#include <vector>

namespace sq {

// What the SDK's initialisation reports: the state of each ad network adapter.
struct InitializationStatus {
    struct Adapter {
        std::string name;
        bool ready = false;
        std::string description;
    };
    std::vector<Adapter> adapters;
};

}  // namespace sq
