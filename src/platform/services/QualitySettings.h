#pragma once

#include <string>
#include <vector>

namespace sq {

// The graphics quality levels: a named list and the one in use. The renderer
// reads the current index; headless it is only a setting.
class QualitySettings {
public:
    static const std::vector<std::string>& names();
    static int GetQualityLevel();
    // Out-of-range indices are clamped, with a log line.
    static void SetQualityLevel(int index, bool applyExpensiveChanges = true);
    // The renderer may publish its own list; the current index stays in range.
    static void SetNames(std::vector<std::string> names);
};

}  // namespace sq
