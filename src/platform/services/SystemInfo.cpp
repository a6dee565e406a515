/*
 * Answers with the override while it is zero or more, otherwise with a figure read from the system
 * on first need and kept, even when that figure is 0.
 */
#include "platform/services/SystemInfo.h"

#include <fstream>
#include <string>

#include "platform/core/Debug.h"
#include "platform/services/PlatformServices.h"

namespace sq {

int SystemInfo::systemMemorySize()
{
    const int forced = PlatformServices::current().memoryOverrideMb;
    if (forced >= 0) return forced;
    // Read once: the machine's memory does not change while the game runs.
    static const int fromSystem = [] {
        std::ifstream in("/proc/meminfo");
        std::string key;
        long long kb = 0;
        while (in >> key) {
            if (key == "MemTotal:") {
                in >> kb;
                break;
            }
            // Drops the rest of the line so the next word read is again a key.
            in.ignore(1 << 12, '\n');
        }
        if (kb <= 0) {
            Debug::LogWarning("SystemInfo: MemTotal not found in /proc/meminfo; reporting 0 MB");
            return 0;
        }
        // The division rounds down: 8000000 kB gives 7812 MB.
        return static_cast<int>(kb / 1024);
    }();
    return fromSystem;
}

void SystemInfo::SetMemoryOverride(int megabytes)
{
    PlatformServices::current().memoryOverrideMb = megabytes;
}

}  // namespace sq
