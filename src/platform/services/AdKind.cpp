/*
 * Ties each ad kind to its reflected name and its console word, and parses that word back by
 * comparing with AdKindName, so both directions share one spelling.
 */
#include "platform/services/AdKind.h"

#include <cctype>
#include <string>

#include "platform/reflect/TypeInfo.h"

namespace sq {

void ReflectEnum(EnumReflector& r, AdKind*)
{
    r.Value("Banner", AdKind::Banner);
    r.Value("Interstitial", AdKind::Interstitial);
    r.Value("Rewarded", AdKind::Rewarded);
    r.Value("AppOpen", AdKind::AppOpen);
}

const char* AdKindName(AdKind kind)
{
    switch (kind) {
        case AdKind::Banner:
            return "banner";
        case AdKind::Interstitial:
            return "interstitial";
        case AdKind::Rewarded:
            return "rewarded";
        case AdKind::AppOpen:
            return "appopen";
    }
    return "?";
}

// Case, hyphens and underscores are ignored: "App-Open" becomes "appopen" and matches. Spaces are
// kept and so fail, and a failed parse leaves out unchanged.
bool ParseAdKind(std::string_view text, AdKind& out)
{
    std::string t;
    for (char c : text) {
        if (c != '-' && c != '_') t += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    for (AdKind k : {AdKind::Banner, AdKind::Interstitial, AdKind::Rewarded, AdKind::AppOpen}) {
        if (t == AdKindName(k)) {
            out = k;
            return true;
        }
    }
    return false;
}

}  // namespace sq
