#pragma once

#include <cstdint>
#include <string>

namespace sq {

// What an impression earned, as the paid event reports it.
struct AdValue {
    enum class Precision : int32_t { Unknown, Estimated, PublisherProvided, Precise };

    Precision precision = Precision::Estimated;
    int64_t valueMicros = 0;  // millionths of the currency unit
    std::string currencyCode = "USD";
};

}  // namespace sq
