#pragma once

#include <string>

namespace sq {

// Why a load, a show or the inspector failed. Load codes follow the mobile
// ad networks' convention; show codes are their own family.
struct AdError {
    // Loads.
    static constexpr int kInternalError = 0;
    static constexpr int kInvalidRequest = 1;
    static constexpr int kNetworkError = 2;
    static constexpr int kNoFill = 3;
    // Shows.
    static constexpr int kAdReused = 1;
    static constexpr int kAdNotReady = 2;
    static constexpr int kAnotherAdShowing = 4;

    int code = kInternalError;
    std::string message;
    std::string domain = "sq.ads";

    const std::string& GetMessage() const { return message; }
    int GetCode() const { return code; }
};

}  // namespace sq
