/*
 * Tests how the game's home directory is chosen, prepared and swept of leftovers. Each test gets a
 * fresh temporary directory and a log sink, while the fixture saves the environment variables that
 * decide the default home and puts them back afterwards. The tests call SetHome or DefaultHome,
 * then compare the reported paths, the real directory contents and the logged messages.
 */
#include "platform/storage/AppPaths.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>

#include "platform/core/Debug.h"
#include "platform/storage/FileSystem.h"

namespace sq {
namespace {

namespace fs = std::filesystem;

// Keeps an unset variable (nullopt) apart from one set to an empty string, so that SetEnv can
// restore either state exactly. The value is copied because a later setenv may invalidate the
// pointer.
std::optional<std::string> GetEnv(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

void SetEnv(const char* name, const std::optional<std::string>& value)
{
    if (value)
        ::setenv(name, value->c_str(), 1);
    else
        ::unsetenv(name);
}

class AppPathsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Debug::SetEnabled(true);
        std::string pattern = (fs::temp_directory_path() / "sq-home-XXXXXX").string();
        // mkdtemp overwrites the six X characters in place, so it needs a writable buffer, and the
        // string then holds the real name.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override
    {
        SetEnv("XDG_DATA_HOME", savedXdg);
        SetEnv("HOME", savedHome);
        fs::remove_all(dir);
    }

    // These initialisers run when the fixture is constructed, before SetUp and the test body, so
    // they capture the values from before any change.
    std::optional<std::string> savedXdg = GetEnv("XDG_DATA_HOME");
    std::optional<std::string> savedHome = GetEnv("HOME");
    std::string dir;
    MemoryLogSink log;
};

TEST_F(AppPathsTest, DefaultHomeFollowsXdgDataHomeThenHome)
{
    struct Case {
        std::optional<std::string> xdg;
        std::string expected;
    };
    // Only an absolute XDG_DATA_HOME is used. Unset, empty and relative values all lead to
    // .local/share under HOME.
    const Case cases[] = {
        {"/data/user", "/data/user/serpent-quest"},
        {std::nullopt, "/home/player/.local/share/serpent-quest"},
        {"", "/home/player/.local/share/serpent-quest"},
        {"relative/data", "/home/player/.local/share/serpent-quest"},
    };
    SetEnv("HOME", "/home/player");
    for (const Case& c : cases) {
        SetEnv("XDG_DATA_HOME", c.xdg);
        EXPECT_EQ(AppPaths::DefaultHome(), c.expected) << c.xdg.value_or("(unset)");
    }
}

TEST_F(AppPathsTest, SetHomePreparesTheHomeAndTheDataDirectory)
{
    AppPaths::SetHome(dir + "/home/");

    const std::string home = dir + "/home";
    // The trailing slash passed in is dropped, so paths built from the home do not get a double
    // slash.
    EXPECT_EQ(AppPaths::home(), home);
    EXPECT_EQ(AppPaths::persistentDataPath(), home + "/files");
    EXPECT_EQ(AppPaths::preferencesFile(), home + "/prefs.sqlite");
    EXPECT_TRUE(fs::is_directory(home + "/files"));

    // The game's own names are appended as plain strings and land beside files/.
    ASSERT_TRUE(FileSystem::WriteAllText(AppPaths::persistentDataPath() + "\\UnlockedStats.data", "stats"));
    // A backslash is an ordinary character in a POSIX file name, so this is one file in the home
    // whose name begins with "files", and the directory of that name stays empty.
    EXPECT_TRUE(fs::is_regular_file(home + "/files\\UnlockedStats.data"));
    EXPECT_TRUE(fs::is_empty(home + "/files"));
}

TEST_F(AppPathsTest, OpeningTheHomeSweepsTemporariesOfInterruptedWrites)
{
    const std::string home = dir + "/home";
    fs::create_directories(home + "/files");
    // What a write cut off before its rename leaves, in both places the game writes.
    const std::string leftovers[] = {home + "/.files\\UnlockedStats.data.tmp-Ab3x9Z", home + "/files/.Save.tmp-000000"};
    // Names that only look alike, and what a link named like one points at.
    const std::string kept[] = {home + "/files/Save.tmp-abcdef", home + "/files/.Save.tmp-abc",
                                home + "/files/.Save.tmp-abc!ef", home + "/prefs.sqlite", dir + "/outside"};
    for (const std::string& p : leftovers)
        ASSERT_TRUE(FileSystem::WriteAllText(p, "half"));
    // These lack the leading dot, have three characters instead of six after the dash, or have a
    // character there that is neither letter nor digit.
    for (const std::string& p : kept)
        ASSERT_TRUE(FileSystem::WriteAllText(p, "keep"));
    // The names match the pattern, but only regular files may be removed. Following the link would
    // delete the file outside the home.
    fs::create_directory(home + "/.folder.tmp-abcdef");
    fs::create_symlink(dir + "/outside", home + "/.link.tmp-abcdef");

    AppPaths::SetHome(home);

    for (const std::string& p : leftovers)
        EXPECT_FALSE(fs::exists(p)) << p;
    for (const std::string& p : kept)
        EXPECT_TRUE(fs::exists(p)) << p;
    EXPECT_TRUE(fs::is_directory(home + "/.folder.tmp-abcdef"));
    EXPECT_TRUE(fs::is_symlink(home + "/.link.tmp-abcdef"));
    // Each directory is swept and reported separately, so two leftovers give two messages of one
    // file each.
    EXPECT_TRUE(log.Contains("removed 1 temporary file of interrupted writes in '" + home + "'"));
    EXPECT_TRUE(log.Contains("removed 1 temporary file of interrupted writes in '" + home + "/files'"));
}

TEST_F(AppPathsTest, AHomeThatCannotBeCreatedIsReported)
{
    // A regular file in the parent position makes creation fail even for root, which missing
    // permissions would not.
    ASSERT_TRUE(FileSystem::WriteAllText(dir + "/plain", "a file"));

    AppPaths::SetHome(dir + "/plain/home");

    // The requested path stays in force although it could not be created.
    EXPECT_EQ(AppPaths::home(), dir + "/plain/home");
    EXPECT_TRUE(log.Contains(dir + "/plain/home"));
}

}  // namespace
}  // namespace sq
