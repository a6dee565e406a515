/*
 * Writes a scene as JSON to a temporary file, builds it with SceneFile, and checks that the
 * physics components hold the values and links given in the text. It then runs the engine and
 * moves the controller, so the built shapes are also tested by where things come to rest. The
 * physics types are registered before the build, and the deferred lifecycle scope is closed before
 * any object is looked up.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "PhysicsTestKit.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/TerrainCollider.h"
#include "platform/reflect/SceneFile.h"

namespace sq {
namespace {

using namespace testkit;

TEST(SceneDataTest, EveryPhysicsComponentComesFromSceneFiles)
{
    RegisterPhysicsTypes();
    // The process id in the name keeps test processes running side by side from sharing one file.
    const auto file = std::filesystem::temp_directory_path() /
                      ("sq-physics-scene-" + std::to_string(::getpid()) + ".scene");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before Build reads it. Land spans -5 to 5 in x and z, and heights of 0.5 times a size of 2
    // put its surface at y = 1.
    std::ofstream(file) << R"({"objects": [
        {"name": "Land", "position": [-5, 0, -5], "components": [
            {"type": "TerrainCollider", "resolution": 2, "size": [10, 2, 10], "heights": [0.5, 0.5, 0.5, 0.5]}]},
        {"name": "Crate", "position": [0, 4, 0], "components": [
            {"type": "BoxCollider", "size": [1, 1, 1]},
            {"type": "Rigidbody", "mass": 2, "constraints": "FreezeRotation"}]},
        {"name": "Arm", "position": [0, 4, 2], "components": [
            {"type": "CapsuleCollider", "radius": 0.2, "height": 1, "direction": 2},
            {"type": "Rigidbody"},
            {"type": "CharacterJoint", "connectedBody": "Rigidbody@/Crate", "anchor": [0, 0, -0.5], "swing1Limit": 30}]},
        {"name": "Coin", "position": [3, 1.5, 0], "components": [
            {"type": "SphereCollider", "isTrigger": true, "radius": 0.25}]},
        {"name": "Snake", "position": [-3, 1.6, 0], "components": [
            {"type": "CharacterController", "height": 1, "radius": 0.25, "stepOffset": 0.2, "slopeLimit": 30}]}
    ]})";
    Engine engine;
    std::string error;
    Engine::DeferredLifecycle deferred(engine);
    const bool built = SceneFile::Build(file.string(), {}, &error);
    deferred.Close();
    // Removed ahead of the assertion, which returns from the test on failure and would leave the
    // file behind.
    std::filesystem::remove(file);
    ASSERT_TRUE(built) << error;

    GameObject* crate = GameObject::Find("Crate");
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->GetComponent<Rigidbody>()->constraints, RigidbodyConstraints::FreezeRotation);
    EXPECT_EQ(GameObject::Find("Arm")->GetComponent<CharacterJoint>()->connectedBody.get(),
              crate->GetComponent<Rigidbody>());
    EXPECT_TRUE(GameObject::Find("Coin")->GetComponent<SphereCollider>()->isTrigger);
    CharacterController* cc = GameObject::Find("Snake")->GetComponent<CharacterController>();
    EXPECT_EQ(cc->slopeLimit, 30.0f);

    Frames(engine, 120);
    // The crate and the arm hanging from it fall onto the ground, one metre up.
    EXPECT_NEAR(crate->transform().position().y, 1.5f, 0.05f);
    // Exact equality holds only because the frozen rotation keeps the joined arm from tilting the
    // crate.
    EXPECT_EQ(crate->transform().up(), Vector3::up());
    EXPECT_LT(GameObject::Find("Arm")->transform().position().y, 1.5f);
    // The capsule's bottom starts at 1.6 - 0.5 = 1.1, so a move of 1 m down has to be cut short by
    // the terrain.
    cc->Move({0, -1, 0});
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_NEAR(cc->transform().position().y, 1.0f + 0.5f + cc->skinWidth, 0.01f);
}

}  // namespace
}  // namespace sq
