#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../enemies/AnimalFixture.h"
#include "gameplay/QuestManager.h"
#include "platform/reflect/Resources.h"

namespace sq {
namespace {

struct Shot {
    const char* name;
    Vector3 rabbit;               // where it stands at the cast
    std::vector<Vector3> patrol;  // where it walks
    Vector3 aimBeside;            // how far beside the rabbit the snake aims
    bool hit;
    const char* fallen = nullptr;  // a species lying dead 4 m in front of the snake, in the line of fire
};

// Every object the fireball's flames are reported to have hit, in order.
class HitRecorder : public Component {
public:
    std::vector<std::string> hits;
    void OnParticleCollision(GameObject& other) override { hits.push_back(other.name); }
};

class FireballShot : public AnimalTest, public ::testing::WithParamInterface<Shot> {};

// The level's fireball, cast from the snake's mouth 0.38 m above the floor
// the way the snake aims it, flies to a rabbit (0.42 m tall) standing or
// walking across and kills it with one reported hit, flying on over a boar
// lying dead in its way; one standing 2.5 m beside the line of fire is left
// alone. Spent, the copy goes by itself.
TEST_P(FireballShot, ReachesTheRabbitItWasCastAt)
{
    const Shot& shot = GetParam();
    snake->transform().setPosition({0, 0, -15});
    auto& quests = GameObject::Create("Quests").AddComponent<QuestManager>();
    CoinCounter();
    GameObject* rabbitPrefab = Resources::Load("animals/Rabbit");
    GameObject* fireballPrefab = Resources::Load("effects/Fireball");
    ASSERT_NE(rabbitPrefab, nullptr);
    ASSERT_NE(fireballPrefab, nullptr);

    GameObject* made = nullptr;
    {
        Engine::DeferredLifecycle deferred(engine);
        made = &Instantiate(*rabbitPrefab, shot.rabbit, Quaternion::identity());
        AnimalAI& tuned = *made->GetComponent<AnimalAI>();
        tuned.randomStateTimer = 1000;
        for (const Vector3& at : shot.patrol) {
            GameObject& point = GameObject::Create("Point");
            point.transform().setPosition(at);
            tuned.movingPoints.emplace_back(&point.transform());
        }
    }
    GameObject& rabbit = *made;
    AnimalAI& animal = *rabbit.GetComponent<AnimalAI>();
    quests.GetEnemiesList() = {&rabbit};
    if (shot.fallen) {
        GameObject& body = Instantiate(*Resources::Load(std::string("animals/") + shot.fallen), Vector3{0, 0, -11},
                                       Quaternion::Euler(0, 90, 0));
        body.GetComponent<AnimalAI>()->movingPoints = {&body.transform()};
        Frame();
        body.GetComponent<AnimalAI>()->getDamage(1000);
        Advance(2);  // down and still
        log.Clear();
    }
    Advance(1);  // under way

    // A wall behind the rabbits catches whatever flies on.
    GameObject& backstop = GameObject::Create("Backstop");
    backstop.transform().setPosition({0, 1, 13});
    backstop.AddComponent<BoxCollider>().size = {12, 2, 0.5f};

    GameObject& mouth = GameObject::Create("Mouth");
    mouth.transform().setPosition({0, 0.38f, -15});
    // The snake aims a metre above the feet of its target.
    mouth.transform().LookAt(rabbit.transform().position() + Vector3{0, 1, 0} + shot.aimBeside);
    const Ref<GameObject> fireball(
        &Instantiate(*fireballPrefab, mouth.transform().position(), mouth.transform().rotation()));
    fireball->AddComponent<HitRecorder>();
    Advance(0.05f);
    std::vector<std::string> hits;
    for (int frame = 0; frame < 200 && fireball; ++frame) {
        hits = fireball->GetComponent<HitRecorder>()->hits;
        Frame();
    }

    EXPECT_EQ(animal.isDead(), shot.hit);
    EXPECT_EQ(Count("Fireball hit "), shot.hit ? 1 : 0);
    // The hit spends the ball: nothing after it, not even the ragdoll it left.
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits.back(), shot.hit ? rabbit.name : std::string("Backstop"));
    EXPECT_FALSE(fireball);
}

INSTANTIATE_TEST_SUITE_P(
    Fireball, FireballShot,
    ::testing::Values(Shot{"Standing", {0, 0, 8}, {{0, 0, 8}}, {}, true},
                      Shot{"WalkingAcross", {-6, 0, 10}, {{15, 0, 10}}, {}, true},
                      Shot{"Beside", {2.5f, 0, 10}, {{2.5f, 0, 10}}, {-2.5f, 0, 0}, false},
                      Shot{"OverAFallenBoar", {0, 0, 8}, {{0, 0, 8}}, {}, true, "Boar"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sq
