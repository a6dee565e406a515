/*
 * Tests whole-file writes, reads, directory creation and deletion against real files in a
 * temporary directory made for each test. The central rule is that a write either replaces the
 * target completely or changes nothing. Failures are provoked with unsuitable paths and a lowered
 * file size limit, and a snapshot of the directory tree taken before and after shows whether
 * anything changed. Error messages are expected to name the path concerned.
 */
#include "platform/storage/FileSystem.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <map>

namespace sq {
namespace {

namespace fs = std::filesystem;

class FileSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "sq-files-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    // Every path under the test directory with its content ("/" for a directory).
    std::map<std::string, std::string> Snapshot() const
    {
        std::map<std::string, std::string> tree;
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            std::string content = "/";
            if (entry.is_regular_file()) {
                EXPECT_TRUE(FileSystem::ReadAllText(entry.path(), content));
            }
            // The sorted map makes two snapshots comparable, since directory iteration comes in no
            // particular order.
            tree[entry.path()] = content;
        }
        return tree;
    }

    std::string dir;
};

TEST_F(FileSystemTest, WriteAllTextReplacesTheWholeFileAndLeavesNoTemporary)
{
    const std::string path = dir + "/save.txt";
    // The explicit length of 30 keeps the NUL byte and the text after it; without it the string
    // would end at the NUL. Content must be treated as bytes.
    const std::string second("line one\nline two\n\0binary tail", 30);
    std::string error;
    ASSERT_TRUE(
        FileSystem::WriteAllText(path, "a first, longer content that the second must fully replace", &error))
        << error;
    // Gives the file a mode of its own, to show that replacing it keeps the permissions instead of
    // taking those of a newly created file.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);

    ASSERT_TRUE(FileSystem::WriteAllText(path, second, &error)) << error;

    std::string read;
    ASSERT_TRUE(FileSystem::ReadAllText(path, read, &error)) << error;
    EXPECT_EQ(read, second);
    EXPECT_EQ(fs::status(path).permissions(), static_cast<fs::perms>(0640));
    // One entry means the target alone is left, with no temporary beside it.
    EXPECT_EQ(Snapshot().size(), 1u);
}

struct FailedWrite {
    // Becomes part of the generated test name, so it may hold only letters and digits.
    const char* name;
    const char* target;  // relative to the test directory
    bool outOfRoom;      // the file size limit cuts the write short
};

class FailedWriteTest : public FileSystemTest, public ::testing::WithParamInterface<FailedWrite> {};

// Sets up a file to overwrite, a file in the place of a directory and a directory in the place of
// a file, then attempts one write that must fail. The final comparison covers names and contents,
// so it catches a damaged old save as well as a stray temporary.
TEST_P(FailedWriteTest, LeavesEverythingAsItWas)
{
    ASSERT_TRUE(FileSystem::WriteAllText(dir + "/save.txt", "old save"));
    ASSERT_TRUE(FileSystem::WriteAllText(dir + "/plain", "a file, not a directory"));
    ASSERT_TRUE(FileSystem::CreateDirectories(dir + "/folder"));
    const auto before = Snapshot();
    const std::string target = dir + "/" + GetParam().target;
    // 64 KiB is well over the 4096 byte limit, so in that case the write starts and is cut off
    // part of the way.
    const std::string text(64 * 1024, 'n');

    rlimit oldLimit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &oldLimit), 0);
    // Without this the signal for an oversized file would end the test process before the write
    // could return an error.
    auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    if (GetParam().outOfRoom) {
        rlimit small = oldLimit;
        small.rlim_cur = 4096;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    }
    // The result is only stored here and checked after the limit and signal handler are restored,
    // because the limit would also affect files the test framework writes.
    std::string error;
    const bool written = FileSystem::WriteAllText(target, text, &error);
    ::setrlimit(RLIMIT_FSIZE, &oldLimit);
    std::signal(SIGXFSZ, oldSignal);

    EXPECT_FALSE(written);
    // The message has to name the file the caller asked for, not just a temporary used on the way.
    EXPECT_NE(error.find(target), std::string::npos) << error;
    EXPECT_EQ(Snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(Targets, FailedWriteTest,
                         ::testing::Values(FailedWrite{"MissingDirectory", "missing/save.txt", false},
                                           FailedWrite{"ParentIsAFile", "plain/save.txt", false},
                                           FailedWrite{"TargetIsADirectory", "folder", false},
                                           FailedWrite{"OutOfRoomMidway", "save.txt", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileSystemTest, ReadAllTextOfWhatIsNoFileFailsWithAMessage)
{
    // Covers a path that does not exist and one that is a directory. In both cases the output
    // string must keep its old content, so callers can preset a default.
    for (const std::string& path : {dir + "/missing.txt", dir}) {
        std::string out = "untouched";
        std::string error;
        EXPECT_FALSE(FileSystem::ReadAllText(path, out, &error)) << path;
        EXPECT_EQ(out, "untouched");
        EXPECT_NE(error.find(path), std::string::npos) << error;
    }
}

TEST_F(FileSystemTest, CreateDirectoriesExistsAndDelete)
{
    const std::string nested = dir + "/a/b/c";
    EXPECT_TRUE(FileSystem::CreateDirectories(nested));
    // Repeating the call on an existing directory succeeds, and a trailing slash makes no
    // difference.
    EXPECT_TRUE(FileSystem::CreateDirectories(nested + "/"));
    EXPECT_TRUE(fs::is_directory(nested));

    const std::string file = nested + "/f.txt";
    ASSERT_TRUE(FileSystem::WriteAllText(file, "x"));
    std::string error;
    // An existing path only counts as success if it is a directory. The next call fails as well,
    // because a file cannot be a parent.
    EXPECT_FALSE(FileSystem::CreateDirectories(file, &error));
    EXPECT_FALSE(FileSystem::CreateDirectories(file + "/d", &error));
    EXPECT_NE(error.find(file), std::string::npos) << error;

    EXPECT_TRUE(FileSystem::Exists(file));
    EXPECT_TRUE(FileSystem::Delete(file));
    EXPECT_FALSE(FileSystem::Exists(file));
    // Deleting something that is already gone is a failure with a message, not a silent success.
    EXPECT_FALSE(FileSystem::Delete(file, &error));
    EXPECT_NE(error.find(file), std::string::npos) << error;
}

}  // namespace
}  // namespace sq
