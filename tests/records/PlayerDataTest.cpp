/*
 * Checks how the lock state of snakes and their skins gets from a shop table into a JSON file and
 * back. WriteTable follows the menu's path: ExtractAndSetStats turns the table into records,
 * WriteStats stores them, and the raw text is returned for the tests to parse. ReadStats goes the
 * other way and is fed whole, sparse and damaged files. Each test has its own temporary home
 * directory, which must be set before PlayerData::FilePath() is asked for a path.
 */
#include "records/PlayerData.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/Debug.h"
#include "platform/storage/AppPaths.h"
#include "platform/storage/FileSystem.h"

namespace sq {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;  // keeps member order, which the file fixes

// Builds one row of a shop table. The null references and the 100 are filler that never reaches
// the file; only the name and the lock flags do.
Snakes Snake(std::string name, bool locked, std::vector<bool> skinsLocked)
{
    Snakes s;
    s.name = std::move(name);
    s.isLocked = locked;
    for (bool l : skinsLocked)
        s.skins.push_back(SkinWithPrice{nullptr, nullptr, 100, l});
    return s;
}

std::vector<bool> Flags(const std::vector<LockFlag>& flags)
{
    // The braces pick the iterator-range constructor, so each LockFlag converts to bool and the
    // result can be compared with a plain list.
    return {flags.begin(), flags.end()};
}

class PlayerDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "sq-stats-XXXXXX").string();
        // mkdtemp replaces the X characters inside the buffer it is given, so the directory's real
        // name is in pattern only after this call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        home = pattern;
        AppPaths::SetHome(home);
    }
    void TearDown() override { fs::remove_all(home); }

    // Builds the file from a shop table as the menu does, and returns its text.
    std::string WriteTable(const std::vector<Snakes>& table)
    {
        // The skin count is taken from the first row, so the table must not be empty, and a later
        // row with fewer skins would be filled up with locked ones.
        PlayerData data(static_cast<int>(table.size()), static_cast<int>(table.front().skins.size()));
        data.ExtractAndSetStats(table, data);
        EXPECT_TRUE(data.WriteStats(data, PlayerData::FilePath()));
        std::string text;
        EXPECT_TRUE(FileSystem::ReadAllText(PlayerData::FilePath(), text));
        return text;
    }

    std::string home;
    MemoryLogSink log;
};

TEST_F(PlayerDataTest, PathIsTheDataDirectoryFollowedDirectlyByTheFileName)
{
    // The directory is used exactly as given: "/data/" keeps its slash and becomes
    // "/data/\UnlockedStats.data", with nothing trimmed or converted.
    for (const std::string d :
         {"/home/p/.local/share/serpent-quest/files", "C:\\Users\\p\\AppData", "/data/"}) {
        EXPECT_EQ(PlayerData::FilePath(d), d + "\\UnlockedStats.data");
    }
    // In the app's data directory the name is glued onto "files", so the file
    // sits in the home beside it.
    EXPECT_EQ(PlayerData::FilePath(), home + "/files\\UnlockedStats.data");
}

TEST_F(PlayerDataTest, TheTwoSnakeTableGivesOneRecordPerSnakeInTableOrder)
{
    const std::string text =
        WriteTable({Snake("Viper", false, {false, true, true}), Snake("Cobra", true, {true, true, true})});

    // Both sides are parsed before they are compared, so indentation and line breaks in the file
    // do not matter here.
    EXPECT_EQ(Json::parse(text), Json::parse(R"({"currentStats": [
        {"snakeName": "Viper", "isLocked": false, "skins": [false, true, true]},
        {"snakeName": "Cobra", "isLocked": true, "skins": [true, true, true]}]})"));
}

TEST_F(PlayerDataTest, FourSnakesWithThreeSkinsEachWriteOnlyTheirStats)
{
    const std::string text =
        WriteTable({Snake("A", false, {false, true, true}), Snake("B", true, {true, false, true}),
                    Snake("C", true, {true, true, false}), Snake("D", false, {false, false, false})});
    EXPECT_NE(text.find('\n'), std::string::npos) << "indented";

    const Json doc = Json::parse(text);
    ASSERT_TRUE(doc.is_object());
    ASSERT_EQ(doc.size(), 1u) << text;  // no size, no size2
    const Json& stats = doc.at("currentStats");
    ASSERT_EQ(stats.size(), 4u);
    for (const Json& snake : stats) {
        std::vector<std::string> keys;
        for (const auto& [key, value] : snake.items())
            keys.push_back(key);
        // The order counts as well as the names. A plain nlohmann::json would sort the keys and
        // hide a change of order, while ordered_json keeps them as they stand in the file.
        EXPECT_EQ(keys, (std::vector<std::string>{"snakeName", "isLocked", "skins"}));
        ASSERT_EQ(snake.at("skins").size(), 3u);
        // The flags must be written as true or false, because the reader refuses a number in their
        // place, as the damaged file with [true, 1] shows.
        for (const Json& skin : snake.at("skins"))
            EXPECT_TRUE(skin.is_boolean());
    }
    EXPECT_EQ(stats[2].at("snakeName"), "C");
    EXPECT_EQ(stats[2].at("skins"), Json::parse("[true, true, false]"));
}

TEST_F(PlayerDataTest, WrittenStatsReadBackEqualAndInOrder)
{
    WriteTable({Snake("A", false, {false, true, true}), Snake("B", true, {true, false, true}),
                Snake("C", true, {true, true, false})});

    // Made for two snakes with one skin on purpose. The file holds three snakes with three skins,
    // and all of them must arrive whatever sizes the object was given.
    PlayerData read(2, 1);
    ASSERT_TRUE(read.ReadStats(PlayerData::FilePath()));

    const auto& stats = read.getData();
    ASSERT_EQ(stats.size(), 3u);
    EXPECT_EQ(stats[0].snakeName, "A");
    EXPECT_EQ(stats[1].snakeName, "B");
    EXPECT_EQ(stats[2].snakeName, "C");
    EXPECT_EQ((std::vector<bool>{stats[0].isLocked, stats[1].isLocked, stats[2].isLocked}),
              (std::vector<bool>{false, true, true}));
    EXPECT_EQ(Flags(stats[0].skins), (std::vector<bool>{false, true, true}));
    EXPECT_EQ(Flags(stats[1].skins), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(Flags(stats[2].skins), (std::vector<bool>{true, true, false}));
    // What the object was made for does not come from the file.
    EXPECT_EQ(read.getSize(), 2);
    EXPECT_EQ(read.getSize2(), 1);
}

TEST_F(PlayerDataTest, ReaderTakesAnyWhitespaceAndLeavesMissingMembersEmpty)
{
    // One input text and what the first record should hold after reading. firstName is null where
    // no record is expected.
    struct Case {
        const char* text;
        size_t records;
        const char* firstName;
        bool firstLocked;
        std::vector<bool> firstSkins;
    };
    const Case cases[] = {
        {R"({"currentStats":[{"snakeName":"A","isLocked":true,"skins":[true,false]}]})",
         1,
         "A",
         true,
         {true, false}},
        {"\r\n\t{ \"currentStats\" :\n[ { \"isLocked\" : true } ]\n}\n", 1, "", true, {}},
        {"{}", 0, nullptr, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(FileSystem::WriteAllText(PlayerData::FilePath(), c.text));
        // The object is made for one snake, yet "{}" must leave it with no records, so a
        // successful read replaces the list even when the file names none.
        PlayerData data(1, 3);
        ASSERT_TRUE(data.ReadStats(PlayerData::FilePath()));
        ASSERT_EQ(data.currentStats.size(), c.records);
        // With no records there is no element 0 to look at, and firstName is null.
        if (c.records == 0) continue;
        EXPECT_EQ(data.currentStats[0].snakeName, c.firstName);
        EXPECT_EQ(data.currentStats[0].isLocked, c.firstLocked);
        EXPECT_EQ(Flags(data.currentStats[0].skins), c.firstSkins);
    }
}

TEST_F(PlayerDataTest, ADamagedOrMissingFileIsAnErrorAndChangesNothing)
{
    // Besides the missing, empty and cut-off files, these are well-formed JSON of the wrong shape:
    // an array as root, a number as the list, a string as a flag, and a number among the skins.
    const char* const damaged[] = {
        nullptr,  // no file at all
        "",
        "{\"currentStats\": [{\"snakeName\": \"A\", \"isLocked\": fal",
        "[]",
        "{\"currentStats\": 5}",
        "{\"currentStats\": [{\"snakeName\": \"A\", \"isLocked\": \"no\"}]}",
        "{\"currentStats\": [{\"skins\": [true, 1]}]}",
    };
    for (const char* text : damaged) {
        SCOPED_TRACE(text ? text : "(missing)");
        const std::string path = PlayerData::FilePath();
        // Removes what the previous round wrote.
        FileSystem::Delete(path);
        if (text) {
            ASSERT_TRUE(FileSystem::WriteAllText(path, text));
        }
        PlayerData data(1, 2);
        data.setStats({"Viper"}, {true}, {{false, true}});
        // Anything logged during setup is dropped, so the single entry expected below must come
        // from ReadStats.
        log.Clear();

        EXPECT_FALSE(data.ReadStats(path));

        ASSERT_EQ(data.currentStats.size(), 1u);
        // In the "isLocked": "no" case the name "A" stands before the bad value. Finding "Viper"
        // shows that a read which fails halfway leaves nothing of itself in the object.
        EXPECT_EQ(data.currentStats[0].snakeName, "Viper");
        EXPECT_TRUE(data.currentStats[0].isLocked);
        EXPECT_EQ(Flags(data.currentStats[0].skins), (std::vector<bool>{false, true}));
        ASSERT_EQ(log.entries.size(), 1u);
        EXPECT_EQ(log.entries[0].type, LogType::Error);
        EXPECT_NE(log.entries[0].message.find("UnlockedStats.data"), std::string::npos)
            << log.entries[0].message;
    }
}

TEST_F(PlayerDataTest, AFailedWriteIsReportedAndLeavesNoFile)
{
    PlayerData data(1, 1);
    // The backslash belongs to the file name, so the directory needed is home/missing. It does not
    // exist, and WriteStats is expected to fail rather than create it.
    const std::string path = PlayerData::FilePath(home + "/missing/dir");

    EXPECT_FALSE(data.WriteStats(data, path));
    EXPECT_FALSE(FileSystem::Exists(path));
    EXPECT_TRUE(log.Contains("UnlockedStats.data"));
}

TEST_F(PlayerDataTest, ASnakeShortOfSkinsStoresTheMissingOnesAsLocked)
{
    PlayerData data(2, 3);
    // The object is made for three skins and B brings one, so its flags {false} become {false,
    // true, true}. The gap is also logged, with the snake's name and the number of skins it had.
    data.ExtractAndSetStats({Snake("A", false, {false, false, false}), Snake("B", false, {false})}, data);

    EXPECT_EQ(Flags(data.currentStats[1].skins), (std::vector<bool>{false, true, true}));
    EXPECT_TRUE(log.Contains("Snake B has 1 skins"));
}

}  // namespace
}  // namespace sq
