// The unlocked-snakes file as the menu reads it: whatever the bytes, the
// reader either takes records that write back and read back the same, or
// refuses and leaves what it had.
#include <cstdlib>

#include "FuzzSupport.h"
#include "platform/storage/JsonUtility.h"
#include "records/PlayerData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace sq;
    const std::string path = fuzz::WriteScratch("UnlockedStats.data", data, size);
    PlayerData stats(4, 3);
    const std::string before = JsonUtility::ToJson(stats, true);
    if (!stats.ReadStats(path)) {
        if (JsonUtility::ToJson(stats, true) != before) std::abort();  // a refusal changed the records
        return 0;
    }
    const std::string again = fuzz::ScratchDir() + "/UnlockedStats.again";
    if (!stats.WriteStats(stats, again)) std::abort();
    PlayerData reread(4, 3);
    if (!reread.ReadStats(again)) std::abort();  // the game cannot read what it wrote
    if (JsonUtility::ToJson(reread, true) != JsonUtility::ToJson(stats, true)) std::abort();
    return 0;
}
