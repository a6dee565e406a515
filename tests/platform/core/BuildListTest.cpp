/*
 * Feeds ReadBuildList one well-formed build.json and three bad ones, each overwriting the last in
 * a temporary directory, and checks the result, the error text and the scene list left behind.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneManager.h"
#include "platform/storage/FileSystem.h"

namespace sq {
namespace {

TEST(BuildListTest, ReadsTheScenesOrSaysWhatIsWrong)
{
    Engine engine;
    MemoryLogSink log;
    std::string dir = (std::filesystem::temp_directory_path() / "sq-build-XXXXXX").string();
    // mkdtemp fills in the X's in place, so dir names the real directory only after this call.
    ASSERT_NE(::mkdtemp(dir.data()), nullptr);
    struct Case {
        const char* text;
        const char* error;  // empty: reads
    };
    const Case cases[] = {
        {R"({"scenes": [{"name": "Menu", "file": "scenes/Menu.scene"}, {"name": "Level", "file": "L.scene"}]})", ""},
        {R"({"levels": []})", "expected {\"scenes\""},
        {R"({"scenes": [{"name": "Menu"}]})", "every scene needs a \"name\" and a \"file\""},
        {"not json", "expected {\"scenes\""},
    };
    for (const Case& c : cases) {
        // The list outlasts a pass; uncleared, the first case's two scenes could still be counted
        // where the second expects 0.
        SceneManager::SetBuildList({});
        ASSERT_TRUE(FileSystem::WriteAllText(dir + "/build.json", c.text));
        std::string error;
        const bool ok = SceneManager::ReadBuildList(dir, &error);
        EXPECT_EQ(ok, std::string(c.error).empty()) << c.text;
        // Matches only part of the message, so its other wording may change.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        if (ok) {
            // Stops the test on a wrong count, before index 1 is read.
            ASSERT_EQ(SceneManager::sceneCountInBuildSettings(), 2);
            EXPECT_EQ(SceneManager::buildList()[1].name, "Level");
            EXPECT_EQ(SceneManager::buildList()[1].file, "L.scene");
        } else {
            EXPECT_EQ(SceneManager::sceneCountInBuildSettings(), 0) << c.text;
        }
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace sq
