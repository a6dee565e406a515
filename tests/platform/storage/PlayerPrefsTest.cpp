/*
 * Tests the static preference calls, which forward to whichever store is currently attached.
 * Without a store, reads give the caller's default and writes are dropped with an error in the
 * log. The attached store is shared by the whole process, so the fixture detaches it before and
 * after each test.
 */
#include "platform/storage/PlayerPrefs.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>

#include "platform/core/Debug.h"
#include "platform/storage/PreferenceStore.h"

namespace sq {
namespace {

class PlayerPrefsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Debug::SetEnabled(true);
        PlayerPrefs::Use(nullptr);
        std::string pattern = (std::filesystem::temp_directory_path() / "sq-playerprefs-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override
    {
        PlayerPrefs::Use(nullptr);
        std::filesystem::remove_all(dir);
    }

    // Counts errors alone, so messages of other types do not upset the expected numbers.
    long Errors() const
    {
        return std::count_if(log.entries.begin(), log.entries.end(),
                             [](const MemoryLogSink::Entry& e) { return e.type == LogType::Error; });
    }

    std::string dir;
    MemoryLogSink log;
};

TEST_F(PlayerPrefsTest, DetachedReadsGiveTheDefaultAndDroppedWritesAreReportedOnce)
{
    EXPECT_EQ(PlayerPrefs::GetInt("Coins", 9), 9);
    EXPECT_FALSE(PlayerPrefs::HasKey("Coins"));
    EXPECT_EQ(Errors(), 0);

    PlayerPrefs::SetInt("Coins", 1);
    PlayerPrefs::DeleteKey("Coins");
    PlayerPrefs::DeleteAll();
    PlayerPrefs::Save();

    // Four calls were dropped but only the first is reported, which is why the message names its
    // key.
    EXPECT_EQ(Errors(), 1);
    EXPECT_TRUE(log.Contains("Coins"));
}

TEST_F(PlayerPrefsTest, ForwardsToTheAttachedStoreUntilItIsGone)
{
    auto store = PreferenceStore::Open(dir + "/prefs.sqlite");
    PlayerPrefs::Use(store.get());

    PlayerPrefs::SetInt("Coins", 5);
    PlayerPrefs::SetInt("Skin", 2);
    PlayerPrefs::DeleteKey("Skin");
    PlayerPrefs::Save();
    EXPECT_EQ(store->GetInt("Coins"), 5);
    EXPECT_EQ(PlayerPrefs::GetInt("Coins"), 5);
    EXPECT_TRUE(PlayerPrefs::HasKey("Coins"));
    EXPECT_FALSE(PlayerPrefs::HasKey("Skin"));
    PlayerPrefs::DeleteAll();
    EXPECT_FALSE(store->HasKey("Coins"));
    EXPECT_EQ(Errors(), 0);

    // Destroying the store must also detach it, or the static calls would go on using a dangling
    // pointer.
    store.reset();
    EXPECT_EQ(PlayerPrefs::store(), nullptr);
    EXPECT_EQ(PlayerPrefs::GetInt("Coins", -1), -1);
    PlayerPrefs::SetInt("Coins", 6);
    // The one report is due again after a store was attached and lost.
    EXPECT_EQ(Errors(), 1);
}

}  // namespace
}  // namespace sq
