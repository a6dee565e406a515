/*
 * Reads and changes the quality list and level held by PlatformServices. Both setters keep the
 * level an index into the list: SetQualityLevel clamps the new index, SetNames clamps the old one
 * to the new list.
 */
#include "platform/services/QualitySettings.h"

#include <algorithm>
#include <string>

#include "platform/core/Debug.h"
#include "platform/core/Mathf.h"
#include "platform/services/PlatformServices.h"

namespace sq {

const std::vector<std::string>& QualitySettings::names()
{
    return PlatformServices::current().quality.names;
}

int QualitySettings::GetQualityLevel()
{
    return PlatformServices::current().quality.level;
}

void QualitySettings::SetQualityLevel(int index, bool /*applyExpensiveChanges*/)
{
    auto& q = PlatformServices::current().quality;
    const int last = static_cast<int>(q.names.size()) - 1;
    if (index < 0 || index > last) {
        Debug::LogWarning("QualitySettings: level " + std::to_string(index) + " is not in 0.." +
                          std::to_string(last) + "; clamped");
        // With six names, 9 becomes 5 and -1 becomes 0.
        index = Mathf::Clamp(index, 0, std::max(last, 0));
    }
    q.level = index;
}

void QualitySettings::SetNames(std::vector<std::string> names)
{
    if (names.empty()) {
        Debug::LogError("QualitySettings: an empty list of levels is refused");
        return;
    }
    auto& q = PlatformServices::current().quality;
    q.names = std::move(names);
    // With level 5 and a new list of three names, the level drops to 2; a level still in range
    // keeps its number.
    q.level = Mathf::Clamp(q.level, 0, static_cast<int>(q.names.size()) - 1);
}

}  // namespace sq
