/*
 * Tests the services a device provides to the game: analytics events written to a JSON lines file,
 * display, memory, network and quality readings that can be overridden, and the opening of web
 * addresses. The fixture points AppPaths at a private directory and owns an Engine, whose frames
 * drive the work that happens over time. Analytics tests queue events, force a write by flush,
 * focus loss or elapsed frames, then parse the file back. The other tests set a value through a
 * static call and read it back, counting log entries to see what was refused or adjusted.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <array>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/services/Analytics.h"
#include "platform/services/Application.h"
#include "platform/services/QualitySettings.h"
#include "platform/services/Screen.h"
#include "platform/services/SystemInfo.h"
#include "platform/storage/AppPaths.h"

namespace sq {
namespace {

class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes running at the same time apart. The directory is
        // wiped before SetHome because an earlier process may have had the same id and left an
        // event file there.
        home = std::filesystem::path(::testing::TempDir()) / ("sq-services-" + std::to_string(::getpid()));
        std::filesystem::remove_all(home);
        AppPaths::SetHome(home.string());
    }
    void TearDown() override { std::filesystem::remove_all(home); }
    // Each frame advances the engine by a sixtieth of a second, so 60 calls amount to about one
    // second of game time without any real waiting.
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            engine.Frame(1.0f / 60);
    }
    // Picks out the event names by plain text search, in file order. A missing file gives an empty
    // list, and a line without the marker is skipped. The 8 is the length of the marker "name":"
    // including its quotes. A line torn inside the name has no closing quote, so the rest of it is
    // returned as the name and the comparison in a test exposes it.
    std::vector<std::string> LoggedNames() const
    {
        std::ifstream in(home / "analytics.jsonl");
        std::vector<std::string> names;
        std::string line;
        while (std::getline(in, line)) {
            const size_t at = line.find("\"name\":\"");
            if (at == std::string::npos) continue;
            names.push_back(line.substr(at + 8, line.find('"', at + 8) - at - 8));
        }
        return names;
    }

    std::filesystem::path home;
    Engine engine;
};

TEST_F(DeviceTest, DesignEventsReachTheFileAfterAFlushAndNoneAreLostBeforeInitialisation)
{
    std::vector<std::string> hooked;
    // The hook holds a reference to a local vector, so it has to be removed before the test
    // returns.
    Analytics::SetEventHook([&](std::string_view n) { hooked.emplace_back(n); });
    Analytics::NewDesignEvent("Early");  // before the SDK is up
    Analytics::Flush();
    // A flush before Initialize writes nothing, but the event must stay queued: it is expected as
    // the first name in the file further down.
    EXPECT_TRUE(LoggedNames().empty());
    Analytics::Initialize();
    Analytics::NewDesignEvent("Forest_LevelStarted_3");
    EXPECT_TRUE(LoggedNames().empty());  // batched
    Analytics::Flush();
    EXPECT_EQ(LoggedNames(), (std::vector<std::string>{"Early", "Forest_LevelStarted_3"}));

    Analytics::NewDesignEvent("UnlockedSnake: Cobra by Coins");
    // The focus change is only fed in here and takes effect during the next frame, hence the
    // single frame before the count is checked.
    engine.input().FeedFocus(false);  // losing focus writes the batch in the frame it applies
    Frames(1);
    EXPECT_EQ(LoggedNames().size(), 3u);
    Analytics::NewDesignEvent("Later");
    // 301 frames of 1/60 s are about 5.02 s, one frame past five seconds so that float rounding
    // cannot leave the total just short.
    Frames(60 * 5 + 1);  // and so do a few seconds
    EXPECT_EQ(LoggedNames().back(), "Later");
    // Four events were raised in all, so the hook also saw the one sent before initialisation.
    EXPECT_EQ(hooked.size(), 4u);
    Analytics::SetEventHook(nullptr);

    // The first line belongs to the event sent before Initialize, so this shows that even a
    // held-back event carries the session id and a time.
    std::ifstream in(home / "analytics.jsonl");
    std::string first;
    std::getline(in, first);
    EXPECT_NE(first.find("\"session\":\"" + Analytics::sessionId() + "\""), std::string::npos) << first;
    EXPECT_NE(first.find("\"time\":\""), std::string::npos) << first;
}

TEST_F(DeviceTest, OverridesChangeWhatTheGameReads)
{
    SystemInfo::SetMemoryOverride(1024);
    EXPECT_EQ(SystemInfo::systemMemorySize(), 1024);
    // A negative size removes the override instead of being reported as a size.
    SystemInfo::SetMemoryOverride(-1);
    EXPECT_GT(SystemInfo::systemMemorySize(), 0);  // the machine's own

    Application::SetOffline(true);
    EXPECT_EQ(Application::internetReachability(), NetworkReachability::NotReachable);

    EXPECT_EQ(Screen::width(), 1280);
    EXPECT_TRUE(Screen::ConfigureDisplay("1920x1080"));
    EXPECT_TRUE(Screen::ConfigureRefreshRates("60,90,60"));
    // The sink starts after the two valid settings, so its two entries stand for the two malformed
    // strings. Neither of those may disturb the mode already configured, which the next check
    // confirms.
    MemoryLogSink log;
    EXPECT_FALSE(Screen::ConfigureDisplay("1920by1080"));
    EXPECT_FALSE(Screen::ConfigureRefreshRates("60,fast"));
    EXPECT_EQ(log.entries.size(), 2u);
    EXPECT_EQ(Screen::currentResolution(), (Resolution{1920, 1080, 60}));
    std::vector<int> rates;
    for (const Resolution& r : Screen::resolutions())
        rates.push_back(r.refreshRate);
    // The configured rates come back in the order given, with the repeated 60 kept.
    EXPECT_EQ(rates, (std::vector<int>{60, 90, 60}));
    Screen::SetResolution(960, 540, false);
    EXPECT_EQ(Screen::width(), 960);
    EXPECT_EQ(Screen::currentResolution().width, 1920);  // the display keeps its mode
    // Drops the two earlier entries, so that the count after the loop covers the loop alone.
    log.Clear();
    // Sizes from the settings file the player can edit: no more than the display offers.
    for (auto [w, h, ew, eh] : std::vector<std::array<int, 4>>{
             {100000, 100000, 1920, 1080}, {4000, 720, 1920, 720}, {2, 2, 320, 180}, {1280, 720, 1280, 720}}) {
        // Each side is limited on its own, without keeping the aspect ratio: 4000x720 becomes
        // 1920x720. The lower bound is 320x180, which is what 2x2 turns into.
        Screen::SetResolution(w, h, true);
        EXPECT_EQ(Screen::width(), ew) << w << "x" << h;
        EXPECT_EQ(Screen::height(), eh) << w << "x" << h;
    }
    // Three of the four sizes had to be adjusted and logged one entry each; 1280x720 fits and
    // stays silent.
    EXPECT_EQ(log.entries.size(), 3u);

    QualitySettings::SetQualityLevel(99);
    // A level past the end falls back to the last valid index, which is one less than the number
    // of names.
    EXPECT_EQ(QualitySettings::GetQualityLevel(), static_cast<int>(QualitySettings::names().size()) - 1);
    Application::SetTargetFrameRate(90);
    EXPECT_EQ(Application::targetFrameRate(), 90);
    EXPECT_STREQ(Application::version(), SQ_VERSION);
}

TEST_F(DeviceTest, OnlyWebAddressesOpen)
{
    // A harmless program stands in for the desktop's opener; it is still started for real.
    Application::SetUrlOpener("true");
    MemoryLogSink log;
    for (auto [url, opens] : std::vector<std::pair<std::string, bool>>{{"https://example.com/privacy", true},
                                                                       {"HTTP://example.com", true},
                                                                       {"file:///etc/passwd", false},
                                                                       {"javascript:alert(1)", false},
                                                                       {"https://", false},
                                                                       {"http:///x", false},
                                                                       {"https://?q", false},
                                                                       {"https://a.com/$(reboot) x", false},
                                                                       {"--help", false}}) {
        EXPECT_EQ(Application::OpenURL(url), opens) << url;
    }
    // Two of the nine addresses open and log nothing. The other seven are refused with one entry
    // each, for a wrong scheme, a missing host or characters such as a space.
    EXPECT_EQ(log.entries.size(), 7u);
    // A refused address is written escaped: a newline in it cannot forge a log line.
    log.Clear();
    EXPECT_FALSE(Application::OpenURL("x\nevent: Forest_LevelCompleted_1"));
    // Has to stop the test on failure, because the lines below index the first entry.
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].message.find('\n'), std::string::npos) << log.entries[0].message;
    EXPECT_NE(log.entries[0].message.find("'x\\x0aevent: Forest_LevelCompleted_1'"), std::string::npos)
        << log.entries[0].message;
    // The address is acceptable here, so the false result comes from the opener failing to start
    // and not from the address check.
    Application::SetUrlOpener("no-such-opener-anywhere");
    EXPECT_FALSE(Application::OpenURL("https://example.com"));
}

TEST_F(DeviceTest, AnalyticsLinesAreWholeOrAbsentAndEachBatchIsWrittenOnce)
{
    Analytics::Initialize();
    // An earlier run crashed in the middle of an append.
    {
        std::filesystem::create_directories(home);
        // Opening without append mode replaces what is there, so the file holds one whole line and
        // a fragment with no newline at its end.
        std::ofstream out(home / "analytics.jsonl");
        out << "{\"name\":\"Whole\"}\n{\"name\":\"Tor";
    }
    Analytics::NewDesignEvent("After");
    Analytics::Flush();
    // If the new event were simply appended to the fragment, both would share one line and be read
    // as a single mangled name. Exactly these two names mean the fragment was removed first.
    EXPECT_EQ(LoggedNames(), (std::vector<std::string>{"Whole", "After"}));

    // A write that fails half-way (the disk is full) leaves nothing of the
    // batch behind, and the retry writes it once.
    const auto sizeBefore = std::filesystem::file_size(home / "analytics.jsonl");
    for (int i = 0; i < 40; ++i)
        Analytics::NewDesignEvent("Batch" + std::to_string(i));
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Exceeding the file size limit raises SIGXFSZ, which by default ends the process. Ignored, it
    // lets the write fail with an error that the code under test can handle.
    auto* const oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered. The hard limit stays, so an unprivileged process can raise
    // the soft one again afterwards.
    small.rlim_cur = sizeBefore + 1000;  // room for part of the batch
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    {
        MemoryLogSink log;
        Analytics::Flush();
        EXPECT_TRUE(log.Contains("failed")) << "the write was expected to fail";
    }
    // The limit applies to every file the process writes, so it is lifted before the retry.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(std::filesystem::file_size(home / "analytics.jsonl"), sizeBefore);
    Analytics::Flush();
    const std::vector<std::string> names = LoggedNames();
    // Two names from before plus the 40 of the batch. A retry that wrote some of them twice would
    // give more, and index 2 is where the batch begins.
    ASSERT_EQ(names.size(), 42u);
    EXPECT_EQ(names[2], "Batch0");
    EXPECT_EQ(names.back(), "Batch39");
}

TEST_F(DeviceTest, HeadlessReachabilityIsWhatTheConsoleSets)
{
    EXPECT_EQ(Application::internetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
    Application::SetReachability(NetworkReachability::ReachableViaCarrierDataNetwork);
    EXPECT_EQ(Application::internetReachability(), NetworkReachability::ReachableViaCarrierDataNetwork);
    EXPECT_FALSE(Application::offline());
    Application::SetOffline(true);
    EXPECT_EQ(Application::internetReachability(), NetworkReachability::NotReachable);
    EXPECT_TRUE(Application::offline());
    Application::SetOffline(false);
    // Going back online gives the local network, not the carrier network chosen earlier, so the
    // choice does not outlive a spell offline.
    EXPECT_EQ(Application::internetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
}

}  // namespace
}  // namespace sq
