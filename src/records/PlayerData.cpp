/*
 * Keeps the lock state of each snake and its skins, and moves it between the snake list, memory
 * and a JSON file. ExtractAndSetStats flattens the snakes into names, flags and a grid, which
 * setStats writes into currentStats within the bounds of size and size2. WriteStats and ReadStats
 * save and load the result. File errors are logged and returned as false, and short input is
 * logged without stopping the game.
 */
#include "records/PlayerData.h"

#include <algorithm>

#include "platform/core/Debug.h"
#include "platform/core/Format.h"
#include "platform/storage/AppPaths.h"
#include "platform/storage/FileSystem.h"
#include "platform/storage/JsonUtility.h"

namespace sq {

// PlayerData(3, 4) makes three records with four skin flags each, all false, meaning unlocked,
// until setStats or ReadStats supplies real values. Negative sizes count as 0 when the lists are
// made.
PlayerData::PlayerData(int size, int size2) : size(size), size2(size2)
{
    currentStats.resize(static_cast<size_t>(std::max(0, size)));
    for (UnlockedStats& stats : currentStats)
        stats.skins.assign(static_cast<size_t>(std::max(0, size2)), false);
}

// Joins the two parts as they are; no separator is put between them.
std::string PlayerData::FilePath(const std::string& dataPath)
{
    return dataPath + std::string(kFileName);
}

std::string PlayerData::FilePath()
{
    return FilePath(AppPaths::persistentDataPath());
}

void PlayerData::ExtractAndSetStats(const std::vector<Snakes>& snakes, PlayerData& data)
{
    // The first snake decides how many skins each row has. If it has 3, a snake with 5 has its
    // last two left out, and one with 2 gets a locked third.
    const size_t columns = snakes.empty() ? 0 : snakes.front().skins.size();
    std::vector<std::string> names;
    std::vector<LockFlag> locked;
    std::vector<std::vector<LockFlag>> grid;
    names.reserve(snakes.size());
    locked.reserve(snakes.size());
    grid.reserve(snakes.size());
    for (const Snakes& snake : snakes) {
        names.push_back(snake.name);
        locked.push_back(snake.isLocked);
        // The row starts fully locked and the loop below overwrites only the skins that exist,
        // which is how missing ones end up locked.
        std::vector<LockFlag>& row = grid.emplace_back(columns, true);
        // A snake short of skins gets its missing ones locked: nothing that
        // does not exist can be shown as bought.
        if (snake.skins.size() < columns) {
            Debug::LogError(Cat("Snake ", snake.name, " has ", snake.skins.size(),
                                " skins, the first snake has ", columns,
                                "; the missing ones are stored as locked"));
        }
        for (size_t j = 0; j < columns && j < snake.skins.size(); ++j)
            row[j] = snake.skins[j].isLocked;
    }
    // The object's own size and size2 limit what is taken over, so `data` should have been made
    // for this many snakes and skins.
    data.setStats(names, locked, grid);
}

// Updates records in place and never shrinks the lists. With size 3 and only two names, records 0
// and 1 are written and record 2 keeps its values. Input beyond size or size2 is ignored without a
// message.
void PlayerData::setStats(const std::vector<std::string>& name, const std::vector<LockFlag>& islocked,
                          const std::vector<std::vector<LockFlag>>& skins)
{
    const size_t snakes = static_cast<size_t>(std::max(0, size));
    const size_t columns = static_cast<size_t>(std::max(0, size2));
    // A file read earlier may have held fewer snakes or skins than this object
    // was made for; grow it so every position the loop writes exists.
    if (currentStats.size() < snakes) currentStats.resize(snakes);
    bool shortInput = false;
    for (size_t i = 0; i < snakes; ++i) {
        // All three lists are checked before a record is touched, so a snake missing from one of
        // them is not half written.
        if (i >= name.size() || i >= islocked.size() || i >= skins.size()) {
            shortInput = true;
            break;
        }
        UnlockedStats& stats = currentStats[i];
        stats.snakeName = name[i];
        stats.isLocked = islocked[i];
        if (stats.skins.size() < columns) stats.skins.resize(columns, false);
        for (size_t j = 0; j < columns; ++j) {
            if (j >= skins[i].size()) {
                shortInput = true;
                break;
            }
            stats.skins[j] = skins[i][j];
        }
    }
    // One message after the loop covers all shortages, instead of one per position.
    if (shortInput) {
        Debug::LogError(Cat("Stats for ", snakes, " snakes with ", columns, " skins were given ", name.size(),
                            " names, ", islocked.size(), " lock flags and ", skins.size(),
                            " skin rows; the records without values keep theirs"));
    }
}

// Saves the object passed in, not the one it is called on.
bool PlayerData::WriteStats(const PlayerData& dataToWrite, const std::string& path)
{
    std::string error;
    if (!FileSystem::WriteAllText(path, JsonUtility::ToJson(dataToWrite, true), &error)) {
        Debug::LogError("Unlocked snakes not saved: " + error);
        return false;
    }
    return true;
}

bool PlayerData::ReadStats(const std::string& path)
{
    std::string text;
    std::string error;
    if (!FileSystem::ReadAllText(path, text, &error)) {
        Debug::LogError("Unlocked snakes not read: " + error);
        return false;
    }
    // Parsing goes into a temporary, so a damaged file leaves the current records as they were
    // instead of partly overwritten.
    PlayerData parsed;
    if (!JsonUtility::FromJsonOverwrite(text, parsed, &error)) {
        Debug::LogError("Unlocked snakes not read: " + path + ": " + error);
        return false;
    }
    // Only the records are taken over; size and size2 keep their values even if the file holds a
    // different number, and setStats later grows the lists to fit.
    currentStats = std::move(parsed.currentStats);
    return true;
}

void PlayerData::Reflect(Reflector& r)
{
    r.Field("currentStats", &PlayerData::currentStats);
    r.Property("size", &PlayerData::getSize, &PlayerData::setSize);
    r.Property("size2", &PlayerData::getSize2, &PlayerData::setSize2);
    // ExtractAndSetStats and WriteStats take a PlayerData themselves; naming
    // them here would need this type's description while it is being built.
    r.Operation("setStats", &PlayerData::setStats);
    r.Operation("ReadStats", &PlayerData::ReadStats);
    r.Operation("getData", &PlayerData::getData);
}

}  // namespace sq
