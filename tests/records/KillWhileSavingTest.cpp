// A phone kills a backgrounded game whenever it likes. These tests kill a
// child process that saves in a loop, at random moments, and check that what
// the child was told is saved is still there and that every file the game
// reads is whole: the old version or the new one, never a torn one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "platform/core/Debug.h"
#include "platform/storage/AppPaths.h"
#include "platform/storage/FileSystem.h"
#include "platform/storage/JsonUtility.h"
#include "platform/storage/PreferenceStore.h"
#include "records/PlayerData.h"
#include "records/PlayerGameSettings.h"

namespace sq {
namespace {

namespace fs = std::filesystem;

// What the child tells the parent after a save has returned.
enum class Saved : int32_t { Prefs = 0, Stats = 1, Settings = 2 };
struct Confirmation {
    Saved what;
    int32_t value;
};

std::string SettingsPath() { return AppPaths::persistentDataPath() + "\\PlayerSettings.settings"; }

PlayerData StatsWithValue(int value)
{
    PlayerData data(4, 3);
    for (int i = 0; i < 4; ++i) {
        data.currentStats[i].snakeName = "Snake" + std::to_string(value);
        data.currentStats[i].isLocked = i > 0;
    }
    return data;
}

// The number a whole unlocked-snakes file was written with, or -1 if the
// game's own reader refuses it.
int StatsValue(const std::string& path)
{
    PlayerData data(4, 3);
    if (!data.ReadStats(path) || data.currentStats.size() != 4) return -1;
    const std::string& name = data.currentStats[0].snakeName;
    if (name.rfind("Snake", 0) != 0) return -1;
    for (const UnlockedStats& s : data.currentStats) {
        if (s.snakeName != name) return -1;  // records of two writes mixed
    }
    return std::atoi(name.c_str() + 5);
}

int SettingsValue(const std::string& path)
{
    std::string text;
    if (!FileSystem::ReadAllText(path, text)) return -1;
    PlayerGameSettings settings;
    if (!JsonUtility::FromJsonOverwrite(text, settings)) return -1;
    return settings.frameRate;
}

void Confirm(int fd, Saved what, int value)
{
    const Confirmation c{what, value};
    if (::write(fd, &c, sizeof c) != sizeof c) ::_exit(3);
}

// The child: saves ever larger values until it is killed. Values go on from
// what a previous child left, so every round's expectations only grow.
[[noreturn]] void SaveForever(int fd, const std::string& prefsPath, int from)
{
    auto store = PreferenceStore::Open(prefsPath);
    for (int value = from;; ++value) {
        store->SetInt("Coins", value);
        store->SetInt("ForestLevels", value);
        Confirm(fd, Saved::Prefs, value);
        if (value % 16 == 0) store->Save();
        const PlayerData stats = StatsWithValue(value);
        if (!PlayerData(4, 3).WriteStats(stats, PlayerData::FilePath())) ::_exit(4);
        Confirm(fd, Saved::Stats, value);
        PlayerGameSettings settings;
        settings.Init();
        settings.frameRate = value;
        if (!FileSystem::WriteAllText(SettingsPath(), JsonUtility::ToJson(settings, true))) ::_exit(5);
        Confirm(fd, Saved::Settings, value);
    }
}

class KillWhileSavingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "sq-kill-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        home = pattern;
        AppPaths::SetHome(home);
        ASSERT_TRUE(FileSystem::CreateDirectories(AppPaths::persistentDataPath()));
        prefsPath = AppPaths::preferencesFile();
    }
    void TearDown() override { fs::remove_all(home); }

    std::string home;
    std::string prefsPath;
};

// SQ_KILL_ROUNDS raises the number of kills for a long run (scripts/soak-saves).
int Rounds()
{
    const char* env = std::getenv("SQ_KILL_ROUNDS");
    return env ? std::max(1, std::atoi(env)) : 200;
}

TEST_F(KillWhileSavingTest, EveryConfirmedSaveSurvivesAndNoFileIsTorn)
{
    std::mt19937 random(20261225);
    std::uniform_int_distribution<int> killAfterMicros(0, 3000);
    std::uniform_int_distribution<int> waitForSaves(0, 6);
    std::array<int, 3> confirmed{0, 0, 0};  // the last value each save confirmed
    int kills = 0;
    int stored = 0;  // the coins found after the last kill (confirmed or not)
    for (int round = 0; round < Rounds(); ++round) {
        const int from = stored + 1;
        int pipeFds[2];
        ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeFds[0]);
            SaveForever(pipeFds[1], prefsPath, from);
        }
        ::close(pipeFds[1]);
        // Some kills fall while the store opens; the others after the child
        // has saved a few things, so that every kind of write is cut at some
        // point however fast or slow this machine is.
        Confirmation c;
        for (int wait = waitForSaves(random); wait > 0; --wait) {
            if (::read(pipeFds[0], &c, sizeof c) != sizeof c) break;
            confirmed[static_cast<int>(c.what)] = c.value;
        }
        ::usleep(static_cast<useconds_t>(killAfterMicros(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself with " << WEXITSTATUS(status);
        ++kills;
        while (::read(pipeFds[0], &c, sizeof c) == sizeof c) {
            confirmed[static_cast<int>(c.what)] = c.value;
        }
        ::close(pipeFds[0]);

        SCOPED_TRACE("round " + std::to_string(round));
        // A save that was confirmed is there; one more may have landed.
        auto store = PreferenceStore::Open(prefsPath);
        ASSERT_FALSE(store->IsInMemory());
        const int coins = store->GetInt("Coins");
        EXPECT_GE(coins, confirmed[0]);
        EXPECT_GE(coins, stored);
        EXPECT_LE(coins, std::max(confirmed[0] + 1, from));
        // The two keys are separate writes: a kill may fall between them.
        EXPECT_GE(store->GetInt("ForestLevels"), confirmed[0]);
        EXPECT_LE(store->GetInt("ForestLevels"), coins);
        stored = coins;

        if (FileSystem::Exists(PlayerData::FilePath())) {
            const int stats = StatsValue(PlayerData::FilePath());
            ASSERT_GE(stats, 0) << "torn unlocked-snakes file";
            EXPECT_GE(stats, confirmed[1]);
            confirmed[1] = stats;
        } else {
            EXPECT_EQ(confirmed[1], 0);
        }
        if (FileSystem::Exists(SettingsPath())) {
            const int settings = SettingsValue(SettingsPath());
            ASSERT_GE(settings, 0) << "torn settings file";
            EXPECT_GE(settings, confirmed[2]);
            confirmed[2] = settings;
        } else {
            EXPECT_EQ(confirmed[2], 0);
        }
    }
    EXPECT_EQ(kills, Rounds());
    EXPECT_GT(confirmed[1], 0) << "no round got as far as the files: kill later";
}

// A full disk, as the file-size limit makes it: every write that needs more
// room fails. The game says so, and what was there before survives whole.
TEST_F(KillWhileSavingTest, AFullDiskKeepsTheOldFilesAndSaysSo)
{
    {
        auto store = PreferenceStore::Open(prefsPath);
        store->SetInt("Coins", 130);
        store->Save();
    }
    ASSERT_TRUE(PlayerData(4, 3).WriteStats(StatsWithValue(7), PlayerData::FilePath()));

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        MemoryLogSink log;
        Debug::SetEnabled(true);
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit full{0, 0};
        if (::setrlimit(RLIMIT_FSIZE, &full) != 0) ::_exit(10);
        const bool wrote = PlayerData(4, 3).WriteStats(StatsWithValue(8), PlayerData::FilePath());
        bool said = false;
        for (const auto& e : log.entries) said = said || e.type == LogType::Error;
        ::_exit(wrote ? 11 : said ? 0 : 12);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "11: the write claimed success; 12: it failed without a word";

    EXPECT_EQ(StatsValue(PlayerData::FilePath()), 7);
    auto store = PreferenceStore::Open(prefsPath);
    EXPECT_EQ(store->GetInt("Coins"), 130);
}

}  // namespace
}  // namespace sq
