#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "AnimalFixture.h"
#include "platform/cameras/Camera.h"
#include "platform/physics/Collider.h"
#include "platform/reflect/Resources.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace sq {
namespace {

const char* const kSpecies[] = {"Rabbit", "Deer", "Fox",   "Boar",  "Wolf",  "Hare",  "Reindeer", "ArcticFox",
                                "SnowWolf", "Yak", "Sheep", "Pig", "Goat", "Horse", "Cow"};

// Every species is the family rig: twelve bones, each with a collider, a body
// and (below the trunk) a joint, switched off until it dies; it patrols on
// its own and dies as a ragdoll.
TEST_F(AnimalTest, EverySpeciesIsTheFamilyRigAndPatrols)
{
    CoinCounter();
    for (const char* name : kSpecies) {
        SCOPED_TRACE(name);
        log.Clear();
        GameObject* prefab = Resources::Load(std::string("animals/") + name);
        ASSERT_NE(prefab, nullptr);
        GameObject& point = GameObject::Create("Point");
        point.transform().setPosition({6, 0, 0});
        Engine::DeferredLifecycle deferred(engine);
        GameObject& go = Instantiate(*prefab, Vector3::zero(), Quaternion::identity());
        auto* animal = go.GetComponent<AnimalAI>();
        ASSERT_NE(animal, nullptr);
        animal->movingPoints = {&point.transform()};
        deferred.Close();
        Frame();
        Ragdoll& ragdoll = *animal->ragdoll;
        EXPECT_EQ(ragdoll.rigidbodies.size(), 12u);
        EXPECT_EQ(ragdoll.colliders.size(), 12u);
        EXPECT_EQ(go.GetComponentsInChildren<CharacterJoint>(true).size(), 11u);
        for (const auto& c : ragdoll.colliders) EXPECT_FALSE(c->enabled());
        EXPECT_TRUE(animal->useRagdoll);
        EXPECT_NE(animal->healthBarFill.get(), nullptr);

        Advance(1.5f);
        EXPECT_GT(go.transform().position().x, 1.0f) << "walks or runs toward its patrol point";
        animal->getDamage(1000);
        Advance(0.3f);
        for (const auto& body : ragdoll.rigidbodies) EXPECT_FALSE(body->isKinematic);
        Destroy(go);
        Destroy(point);
        Frame();
        for (const auto& e : log.entries) EXPECT_NE(e.type, LogType::Error) << e.message;
    }
}

// A killed animal falls from its standing height onto the floor, over on its
// side (its back's up direction level with the ground: |up . world up| small),
// and comes to rest there, whether the snake's push runs along its length or
// across it, for a slim and a broad species.
TEST_F(AnimalTest, ARagdollComesToRestOnItsSideOnTheGround)
{
    CoinCounter();
    struct Case {
        const char* species;
        float yaw;  // degrees the animal faces from the snake's forward (+z)
    };
    const Case cases[] = {{"Boar", 0},  {"Boar", 90},  {"Wolf", 180},  {"Cow", 0},
                          {"Cow", -90}, {"Rabbit", 45}, {"Horse", 135}, {"Deer", 20}};
    float x = -18;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.species) + " at " + std::to_string(c.yaw));
        GameObject& point = GameObject::Create("Point");
        point.transform().setPosition({x, 0, 0});
        Engine::DeferredLifecycle deferred(engine);
        GameObject& go = Instantiate(*Resources::Load(std::string("animals/") + c.species), {x, 0, 0},
                                     Quaternion::Euler({0, c.yaw, 0}));
        AnimalAI& animal = *go.GetComponent<AnimalAI>();
        animal.movingPoints = {&point.transform()};
        deferred.Close();
        x += 5;
        Frame();
        Rigidbody& body = *animal.ragdoll->center;
        const float standing = body.transform().position().y;

        animal.getDamage(1000);
        Advance(6);
        const Vector3 lying = body.transform().position();
        EXPECT_LT(lying.y, standing - 0.1f);
        EXPECT_GT(lying.y, 0.0f) << "on the floor, not through it";
        EXPECT_LT(std::fabs(Vector3::Dot(body.transform().up(), Vector3::up())), 0.3f) << "on its side";
        EXPECT_LT(body.velocity().magnitude(), 0.1f);
        EXPECT_LT(body.angularVelocity().magnitude(), 0.5f);
    }
}

// An animal behind a camera that looks away from the field (toward -z from
// (0, 2, -18); the shadow casters' sphere, 30 m round (0, 2, -33), misses it)
// is not drawn; killed, its bones fly as a ragdoll, and its renderer is placed
// from them, seen or not: the body thrown in front of the camera draws there.
// Undone, the renderer goes back to keeping its box while unseen.
TEST_F(AnimalTest, AThrownRagdollIsDrawnWhereverItsBonesAre)
{
    CoinCounter();
    GameObject& cam = GameObject::Create("Main Camera");
    cam.tag = "MainCamera";
    cam.transform().SetPositionAndRotation({0, 2, -18}, Quaternion::Euler(0, 180, 0));
    cam.AddComponent<Camera>();
    RenderSystem::Get().SetTargetSize(1280, 720);
    GameObject& point = GameObject::Create("Point");
    point.transform().setPosition({0, 0, 10});
    Engine::DeferredLifecycle deferred(engine);
    GameObject& go = Instantiate(*Resources::Load("animals/Wolf"), {0, 0, 10}, Quaternion::identity());
    AnimalAI& animal = *go.GetComponent<AnimalAI>();
    animal.movingPoints = {&point.transform()};
    deferred.Close();
    Frame(3);
    SkinnedMeshRenderer* skin = go.GetComponent<SkinnedMeshRenderer>();
    ASSERT_NE(skin, nullptr);
    EXPECT_FALSE(skin->isVisible());
    EXPECT_FALSE(skin->updateWhenOffscreen);

    animal.getDamage(1000);
    Advance(0.3f);
    EXPECT_TRUE(skin->updateWhenOffscreen);
    Transform& body = animal.ragdoll->center->transform();
    body.setPosition({0, 1, -25});
    Frame();
    EXPECT_TRUE(skin->isVisible());
    const BoundingBox bounds = RenderSystem::Get().world().Get(skin->handle())->worldBounds;
    const Vector3 at = body.position();
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_LE(bounds.min[axis], at[axis]) << "axis " << axis;
        EXPECT_GE(bounds.max[axis], at[axis]) << "axis " << axis;
    }

    animal.ragdoll->ActivateRagDoll(false, true);
    EXPECT_FALSE(skin->updateWhenOffscreen);
}

}  // namespace
}  // namespace sq
