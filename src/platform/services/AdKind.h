#pragma once

#include <cstdint>
#include <string_view>

namespace sq {

class EnumReflector;

// The kinds of ad the SDK serves.
enum class AdKind : int32_t { Banner = 0, Interstitial = 1, Rewarded = 2, AppOpen = 3 };

void ReflectEnum(EnumReflector& r, AdKind*);
// "banner", "interstitial", "rewarded", "appopen" (as the console writes them).
const char* AdKindName(AdKind kind);
bool ParseAdKind(std::string_view text, AdKind& out);

}  // namespace sq
