#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/reflect/TypeInfo.h"
#include "records/LockFlag.h"
#include "records/Snakes.h"
#include "records/UnlockedStats.h"

namespace sq {

// The unlocked-snakes file and the records it holds: one UnlockedStats per
// shop snake, in the shop table's order. Only `currentStats` goes into the
// file; `size` and `size2` are what this object was made for.
class PlayerData {
public:
    // The file's name as it is appended to the data directory path.
    static constexpr std::string_view kFileName = "\\UnlockedStats.data";

    // `size` snakes with `size2` skins each: nameless, unlocked, every skin unlocked.
    explicit PlayerData(int size = 0, int size2 = 0);

    std::vector<UnlockedStats> currentStats;

    // The file's path: `dataPath` followed directly by kFileName, whatever
    // separator `dataPath` itself uses.
    static std::string FilePath(const std::string& dataPath);
    // The same in the app's data directory.
    static std::string FilePath();

    // Puts the shop table's names and lock flags into `data`; the number of
    // skin columns is the first snake's skin count.
    void ExtractAndSetStats(const std::vector<Snakes>& snakes, PlayerData& data);
    void setStats(const std::vector<std::string>& name, const std::vector<LockFlag>& islocked,
                  const std::vector<std::vector<LockFlag>>& skins);

    // Replaces the file at `path` with `dataToWrite`. On failure the old file
    // stays as it was, the reason is logged and the result is false.
    bool WriteStats(const PlayerData& dataToWrite, const std::string& path);
    // Takes `currentStats` from the file at `path`. On failure (missing file,
    // not JSON of this shape) nothing changes, the reason is logged and the
    // result is false.
    bool ReadStats(const std::string& path);

    const std::vector<UnlockedStats>& getData() const { return currentStats; }

    int getSize() const { return size; }
    int getSize2() const { return size2; }

    static void Reflect(Reflector& r);

private:
    // Reflected as properties so that inspection sees them and the file does not.
    void setSize(int value) { size = value; }
    void setSize2(int value) { size2 = value; }

    int32_t size = 0;
    int32_t size2 = 0;
};

}  // namespace sq
