#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "AnimalFixture.h"
#include "platform/physics/Collider.h"
#include "platform/reflect/Resources.h"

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

}  // namespace
}  // namespace sq
