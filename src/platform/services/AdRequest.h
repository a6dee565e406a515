#pragma once

#include <string>
#include <utility>
#include <vector>

namespace sq {

// What an ad load asks the network for: targeting keywords.
struct AdRequest {
    std::vector<std::string> keywords;

    AdRequest& AddKeyword(std::string keyword)
    {
        if (!keyword.empty()) keywords.push_back(std::move(keyword));
        return *this;
    }
};

}  // namespace sq
