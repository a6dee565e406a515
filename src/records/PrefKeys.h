#pragma once

#include <array>
#include <string>
#include <string_view>

namespace sq {

// The keys of the preference store. Every value is a 32-bit integer; a reader
// asks with the default given beside its key.
struct PrefKeys {
    // The coin balance; a first start begins with 100 coins.
    static constexpr std::string_view kCoins = "Coins";
    static constexpr int kCoinsDefault = 100;

    // Progress of a mode: the highest open level (1 to 10), or 11 once level 10
    // has been won. The key is the mode's name followed by "Levels".
    static constexpr std::string_view kForestLevels = "ForestLevels";
    static constexpr std::string_view kSnowLevels = "SnowLevels";
    static constexpr std::string_view kStoryLevels = "StoryLevels";
    static constexpr int kLevelsDefault = 1;
    static std::string Levels(std::string_view mode) { return std::string(mode) + "Levels"; }

    // The screen's resolution when the settings file was made, and its integer halves.
    static constexpr std::string_view kRes0x = "Res0x";
    static constexpr std::string_view kRes0y = "Res0y";
    static constexpr std::string_view kRes1x = "Res1x";
    static constexpr std::string_view kRes1y = "Res1y";
    static constexpr int kResDefault = 0;

    // Companion n is owned when "Dogs<n>" holds 1; companion 1 always is.
    static constexpr std::string_view kDogs1 = "Dogs1";
    static constexpr std::string_view kDogs2 = "Dogs2";
    static constexpr std::string_view kDogs3 = "Dogs3";
    static constexpr std::string_view kDogs4 = "Dogs4";

    // When 1 the menu applies its sound flag to the listener; the game never sets it.
    static constexpr std::string_view kNotfirstTime = "NotfirstTime";
    static constexpr int kNotfirstTimeDefault = 0;

    // What the menu's reset deletes; the companions and the sound flag survive it.
    static constexpr std::array<std::string_view, 8> kResetKeys = {
        kCoins, kForestLevels, kSnowLevels, kStoryLevels, kRes0x, kRes0y, kRes1x, kRes1y};
};

}  // namespace sq
