/*
 * Checks that gravity and the layer collision matrix are taken from a physics.json in the engine's
 * assets folder, and that bad entries are logged without stopping the engine. Each test writes the
 * file through the fixture, constructs an Engine on that folder and reads the settings back
 * through static Physics calls.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "PhysicsTestKit.h"
#include "platform/core/Debug.h"
#include "platform/physics/Physics.h"

namespace sq {
namespace {

using namespace testkit;

// An assets folder of its own holding one physics.json.
class LayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterPhysicsTypes();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test name and process id keep tests running in parallel processes out of each
        // other's folder.
        dir_ = std::filesystem::temp_directory_path() /
               ("sq-physics-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    EngineOptions WithSettings(const std::string& json)
    {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // an Engine reads it.
        std::ofstream(dir_ / "physics.json") << json;
        EngineOptions options;
        options.assetsDir = dir_.string();
        return options;
    }

    std::filesystem::path dir_;
};

TEST_F(LayerTest, MatrixFromTheSettingsFileLetsLayersPassThroughEachOther)
{
    Engine engine(WithSettings(R"({"gravity": [0, -20, 0], "ignoreLayerCollisions": [[8, 9]]})"));
    // Asked in the reverse of the file's order: a pair counts both ways.
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 8));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(8, 8));
    EXPECT_EQ(Physics::gravity(), (Vector3{0, -20, 0}));

    GameObject& floor = MakeBox("Floor", {0, -0.5f, 0}, {10, 1, 10});
    floor.layer = 9;
    GameObject& ghost = MakeBox("Ghost", {-2, 2, 0}, {1, 1, 1});
    ghost.layer = 8;
    ghost.AddComponent<Rigidbody>();
    GameObject& rock = MakeBox("Rock", {2, 2, 0}, {1, 1, 1});
    rock.AddComponent<Rigidbody>();
    // In one second at 20 m/s² the ghost falls about 10 m, from 2 to about -8; the rock stops with
    // its middle half a metre above the floor's top at y = 0.
    Frames(engine, 60);
    EXPECT_LT(ghost.transform().position().y, -2.0f);
    EXPECT_NEAR(rock.transform().position().y, 0.5f, 0.02f);

    // Rays go by their mask, not the matrix.
    EXPECT_TRUE(Physics::Raycast({0, 5, 0}, Vector3::down(), 10.0f, 1 << 9));
    EXPECT_FALSE(Physics::Raycast({0, 5, 0}, Vector3::down(), 10.0f, ~(1 << 9)));

    // Changed while running: what rests on the floor drops through.
    rock.layer = 3;
    Physics::IgnoreLayerCollision(3, 9);
    Frames(engine, 30);
    EXPECT_LT(rock.transform().position().y, 0.0f);
}

TEST_F(LayerTest, DamagedSettingsAreLoggedAndTheDefaultsKept)
{
    MemoryLogSink log;
    {
        Engine engine(
            WithSettings(R"({"gravity": [0, "down"], "ignoreLayerCollisions": [[1, 40], [2, 3]]})"));
        EXPECT_EQ(Physics::gravity(), (Vector3{0, -9.81f, 0}));
        EXPECT_TRUE(log.Contains("\"gravity\" must be three numbers"));
        EXPECT_TRUE(log.Contains("skipping [1,40]"));
        EXPECT_TRUE(Physics::GetIgnoreLayerCollision(2, 3));  // the good entry still counts
    }
    log.Clear();
    {
        Engine engine(WithSettings("{ not json"));
        // The previous engine ignored this pair, so its matrix must not carry over.
        EXPECT_FALSE(Physics::GetIgnoreLayerCollision(2, 3));
        EXPECT_TRUE(log.Contains("not a JSON object"));
    }
}

}  // namespace
}  // namespace sq
