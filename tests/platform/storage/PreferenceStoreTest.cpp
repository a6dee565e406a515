/*
 * Tests the SQLite-backed integer store: what persists across closing, a crash or a power loss,
 * and what happens when the file cannot be used. Writes go to SQLite's write-ahead log and Save
 * moves them into the main file, so several tests look at the files directly. Damaged files are
 * built by small helpers and run through one parameterised test, which expects them to be moved
 * aside unchanged and replaced by a working store. When no file can be opened at all, the store
 * works in memory.
 */
#include "platform/storage/PreferenceStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/core/Debug.h"

namespace sq {
namespace {

// Reads raw bytes without newline translation. A file that is missing gives an empty string.
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // bytes are in place when the function returns.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Changes the database behind the store's back. A failed ASSERT returns from this helper only, so
// a caller that depends on it has to check for fatal failures itself.
void RawExec(const std::string& file, const char* sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// Both texts must occur in the same error entry. The second is optional, because an empty text is
// found in any message.
bool LoggedError(const MemoryLogSink& log, std::string_view a, std::string_view b = {})
{
    for (const auto& e : log.entries) {
        if (e.type == LogType::Error && e.message.find(a) != std::string::npos &&
            e.message.find(b) != std::string::npos)
            return true;
    }
    return false;
}

class PreferenceStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Debug::SetEnabled(true);
        std::string pattern = (std::filesystem::temp_directory_path() / "sq-prefs-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        file = dir + "/prefs.sqlite";
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string dir;
    std::string file;
    MemoryLogSink log;
};

TEST_F(PreferenceStoreTest, ValuesSurviveCloseAndReopen)
{
    // Covers both ends of the int range, an empty key, a key that would alter the statement if
    // pasted into SQL, and a key with a NUL in the middle, whose length of 3 is given explicitly.
    const std::pair<std::string_view, int> values[] = {
        {"Coins", INT_MAX},
        {"Deaths", INT_MIN},
        {"", 7},
        {"'); DROP TABLE prefs; --", 42},
        {std::string_view("a\0b", 3), 5},
    };
    {
        // The inner scope closes this store before the file is opened again.
        auto store = PreferenceStore::Open(file);
        ASSERT_FALSE(store->IsInMemory());
        store->SetInt("Level", 3);
        store->SetInt("Level", 4);
        for (auto [key, value] : values)
            store->SetInt(key, value);
    }
    auto store = PreferenceStore::Open(file);
    EXPECT_EQ(store->filePath(), file);
    EXPECT_EQ(store->GetInt("Level"), 4);
    for (auto [key, value] : values)
        EXPECT_EQ(store->GetInt(key, -1), value) << key;
    // If the key with the NUL were cut at that byte, it would have been stored as "a".
    EXPECT_FALSE(store->HasKey("a"));
    // The message after the check is evaluated only on failure, when there is at least one entry
    // to show.
    EXPECT_TRUE(log.entries.empty()) << log.entries.front().message;
}

TEST_F(PreferenceStoreTest, AWriteSurvivesACrashRightAfterIt)
{
    // The child dies without closing the store, as a crashing game would:
    // none of SQLite's shutdown runs, only what the write itself did.
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        auto store = PreferenceStore::Open(file);
        store->SetInt("Coins", 77);
        ::_exit(store->IsInMemory() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The exit code carries the child's finding: 1 would mean its store was only in memory, so
    // nothing could be expected in the file.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    EXPECT_EQ(PreferenceStore::Open(file)->GetInt("Coins"), 77);
}

// What a power loss keeps is the main file alone: the log's last writes may
// not have reached the disk. Its copy without the log shows what would remain.
TEST_F(PreferenceStoreTest, OnlySaveFoldsWritesIntoTheMainFile)
{
    const std::string copy = dir + "/after-power-loss.sqlite";
    // Opens a copy of the main file without its log and returns -1 if the key is not in it. A log
    // left by the previous copy is deleted first, since it would not belong to the new one.
    auto mainFileAlone = [&](const char* key) {
        std::filesystem::copy_file(file, copy, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::remove(copy + "-wal");
        return PreferenceStore::Open(copy)->GetInt(key, -1);
    };
    auto store = PreferenceStore::Open(file);
    ASSERT_FALSE(store->IsInMemory());
    // Moves the newly created table into the main file, so that what the copy lacks later is the
    // writes alone.
    store->Save();
    // More commits than the 1,000 log pages at which SQLite would fold on its own.
    for (int i = 1; i <= 1200; ++i)
        store->SetInt("Coins", i);
    // The open store reads through the log, so it sees the last value while the main file still
    // has none.
    EXPECT_EQ(store->GetInt("Coins"), 1200);
    EXPECT_EQ(mainFileAlone("Coins"), -1);
    store->Save();
    EXPECT_EQ(mainFileAlone("Coins"), 1200);
    // Save also cuts the log to zero length, rather than leaving its old contents for reuse.
    EXPECT_EQ(std::filesystem::file_size(file + "-wal"), 0u);
}

TEST_F(PreferenceStoreTest, HasKeyDeleteKeyAndDeleteAll)
{
    auto store = PreferenceStore::Open(file);
    EXPECT_FALSE(store->HasKey("Skin"));
    EXPECT_EQ(store->GetInt("Skin", 9), 9);
    // Zero is a value like any other: the key exists afterwards, although reading it looks the
    // same as a default of 0.
    store->SetInt("Skin", 0);
    store->SetInt("Music", 1);
    EXPECT_TRUE(store->HasKey("Skin"));

    store->DeleteKey("Skin");
    // Deleting a key that was never set is no error; the log must still be empty at the end.
    store->DeleteKey("NeverSet");
    EXPECT_FALSE(store->HasKey("Skin"));
    EXPECT_EQ(store->GetInt("Skin", -1), -1);
    EXPECT_EQ(store->GetInt("Music"), 1);

    store->DeleteAll();
    // The new store is opened before the assignment destroys the old one, so for a moment two
    // connections share the file and the deletion must already be visible to the second.
    store = PreferenceStore::Open(file);
    EXPECT_FALSE(store->HasKey("Music"));
    EXPECT_TRUE(log.entries.empty());
}

// The bytes come from a fixed seed, so each run produces the same garbage. Unsigned overflow wraps
// by definition, and the top byte of each step is used.
void WriteGarbage(const std::string& file)
{
    std::string bytes(8192, '\0');
    unsigned x = 12345;
    for (char& c : bytes)
        c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
    WriteBytes(file, bytes);
    // A log left beside a damaged file belongs to it, not to the fresh store.
    WriteBytes(file + "-wal", bytes.substr(0, 4096));
}

void WriteForeignTable(const std::string& file)
{
    // This is a healthy SQLite file whose table has the expected name but different columns, so
    // opening it alone does not reveal the problem.
    RawExec(file, "CREATE TABLE prefs (name TEXT, score REAL)");
}

void BreakAPage(const std::string& file)
{
    {
        // Closing the store at the end of this scope brings its data into the main file, which is
        // then patched as plain bytes.
        auto store = PreferenceStore::Open(file);
        for (int i = 0; i < 300; ++i)
            store->SetInt("Key" + std::to_string(i), i);
    }
    // Page 2 is the table's root; a page of 0xFF is no b-tree page at all.
    std::string bytes = ReadBytes(file);
    // With pages of 4096 bytes, page 2 covers bytes 4096 to 8191. The file must reach that far, or
    // the fill would run past the end of the string.
    ASSERT_GE(bytes.size(), 8192u);
    std::fill(bytes.begin() + 4096, bytes.begin() + 8192, '\xff');
    WriteBytes(file, bytes);
}

struct Damage {
    const char* name;
    // Builds the damaged file at the given path, before any store is opened on it by the test.
    void (*make)(const std::string& file);
};

class DamagedStoreTest : public PreferenceStoreTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedStoreTest, IsMovedAsideKeptAndReplacedByAFreshStore)
{
    GetParam().make(file);
    // Stops here if a helper's own assertion failed, since that only ended the helper.
    ASSERT_FALSE(HasFatalFailure());
    const std::string damagedBytes = ReadBytes(file);
    // Records the side files that exist before the open, because they have to move along with the
    // main file under the matching new name.
    std::vector<std::pair<std::string, std::string>> companions;
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        if (std::filesystem::exists(file + suffix)) companions.emplace_back(suffix, ReadBytes(file + suffix));
    }
    // An earlier damaged copy is somebody's evidence; it must survive too.
    WriteBytes(file + ".damaged-1", "earlier");

    auto store = PreferenceStore::Open(file);
    // Number 1 is taken by the earlier copy, so the next free number is expected.
    const std::string aside = file + ".damaged-2";

    EXPECT_EQ(ReadBytes(aside), damagedBytes);
    for (const auto& [suffix, bytes] : companions)
        EXPECT_EQ(ReadBytes(aside + suffix), bytes) << suffix;
    EXPECT_EQ(ReadBytes(file + ".damaged-1"), "earlier");
    // One error has to name both the original and the new place, so that the player can find the
    // old data.
    EXPECT_TRUE(LoggedError(log, "'" + file + "'", "'" + aside + "'"));
    ASSERT_FALSE(store->IsInMemory());
    store->SetInt("Coins", 12);
    store = PreferenceStore::Open(file);
    EXPECT_EQ(store->GetInt("Coins"), 12);
    // Reopening the replacement must not judge it damaged again, which would have produced a third
    // copy.
    EXPECT_FALSE(std::filesystem::exists(file + ".damaged-3"));
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedStoreTest,
                         ::testing::Values(Damage{"Garbage", WriteGarbage},
                                           Damage{"ForeignTable", WriteForeignTable},
                                           Damage{"BrokenPage", BreakAPage}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreferenceStoreTest, UnusableLocationFallsBackToMemory)
{
    WriteBytes(dir + "/plain", "not a directory");
    // The parent is a regular file, so the database can be neither opened nor created there.
    const std::string unusable = dir + "/plain/prefs.sqlite";

    auto store = PreferenceStore::Open(unusable);

    EXPECT_TRUE(store->IsInMemory());
    EXPECT_TRUE(LoggedError(log, unusable, "memory"));
    store->SetInt("Coins", 3);
    EXPECT_EQ(store->GetInt("Coins"), 3);
    // The obstacle itself must not be moved or overwritten in the attempt to get a usable file.
    EXPECT_EQ(ReadBytes(dir + "/plain"), "not a directory");
}

TEST_F(PreferenceStoreTest, ValuesThatAreNotIntegersReadAsTheDefault)
{
    // Same columns as ours but without the guard, as a hand-edited file might be.
    RawExec(file,
            "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);"
            "INSERT INTO prefs VALUES ('Text', 'abc'), ('Huge', 3000000000), ('Real', 1.5), ('Fine', 8);");

    auto store = PreferenceStore::Open(file);

    ASSERT_FALSE(store->IsInMemory());
    EXPECT_EQ(store->GetInt("Fine", -5), 8);
    // An INTEGER column in SQLite still stores 'abc' as text and 1.5 as a real number. 3000000000
    // is an integer there but exceeds the int maximum of 2147483647. The log is cleared for each
    // key, so the message found belongs to that key.
    for (const char* key : {"Text", "Huge", "Real"}) {
        log.Clear();
        EXPECT_EQ(store->GetInt(key, -5), -5) << key;
        EXPECT_TRUE(log.Contains(key)) << key;
    }
    // An unusable value does not block its key: an ordinary write replaces it.
    store->SetInt("Huge", 1);
    EXPECT_EQ(store->GetInt("Huge"), 1);
}

}  // namespace
}  // namespace sq
