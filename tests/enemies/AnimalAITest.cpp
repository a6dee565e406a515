#include "enemies/AnimalAI.h"

#include <gtest/gtest.h>

#include <set>

#include "AnimalFixture.h"
#include "platform/core/Format.h"

namespace sq {
namespace {

// The snake straight ahead at a distance that compares exactly (a whole
// number of metres along z from an animal at the origin).
TEST_F(AnimalTest, TheSnakeIsSeenAtTheVisionRadiusAndInRangeAtTheAttackRange)
{
    struct Case {
        float distance;
        bool seen;
        State state;  // after one frame, from Idle
    };
    const Case cases[] = {
        {8, true, State::Run},         // at the vision radius: seen, followed
        {8.25f, false, State::Idle},   // just beyond: not seen, nothing changes
        {2, true, State::Processing},  // at the attack range: stops to attack
        {2.25f, true, State::Run},     // just beyond: still followed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        snake->transform().setPosition({0, 0, c.distance});
        AnimalAI& animal = MakeAnimal({0, 0, 0}, {{5, 0, 0}}, [](AnimalAI& a) {
            a.visionRadius = 8;
            a.attackRange = 2;
            a.playerInRangeForSeconds = 10;
        });
        Frame();
        EXPECT_EQ(animal.playerInRange, c.seen);
        EXPECT_EQ(animal.healthBar->gameObject().activeSelf(), c.seen);
        EXPECT_EQ(animal.currentState, c.state);
        EXPECT_EQ(animal.navMeshAgent->isStopped, c.state == State::Processing);
        EXPECT_FLOAT_EQ(animal.getDistanceToPlayer(), c.distance);
        Destroy(animal.gameObject());
        Frame();
    }
}

// Damage equal to what is left kills; the kill pays 20 to 49 coins once, and
// a blow to the dead animal changes nothing.
TEST_F(AnimalTest, AKillPaysOnceAndTheDeadIgnoreFurtherBlows)
{
    GameManager& director = CoinCounter();
    AnimalAI& animal = MakeAnimal({0, 0, 0}, {{5, 0, 0}});
    Frame();

    animal.getDamage(40);
    EXPECT_FLOAT_EQ(animal.health, 60);
    EXPECT_FALSE(animal.isDead());
    EXPECT_EQ(animal.currentState, State::Processing);
    EXPECT_TRUE(animal.animator->GetBool("Hit"));
    EXPECT_EQ(director.currentCoins, 0);

    animal.getDamage(60);
    EXPECT_FLOAT_EQ(animal.health, 0);
    EXPECT_TRUE(animal.isDead());
    EXPECT_EQ(animal.currentState, State::Dead);
    const int paid = director.currentCoins;
    EXPECT_GE(paid, 20);
    EXPECT_LE(paid, 49);
    EXPECT_EQ(Count("QuestManager Not Present in Scene"), 1);

    animal.getDamage(50);
    EXPECT_FLOAT_EQ(animal.health, 0);
    EXPECT_EQ(director.currentCoins, paid);
    EXPECT_EQ(Count("Dead"), 1);

    // Without a ragdoll the death animation runs its time, then everything stops.
    Advance(animal.deadAnimTime + 0.1f);
    EXPECT_FALSE(animal.enabled());
    EXPECT_FALSE(animal.navMeshAgent->enabled());
    EXPECT_FALSE(animal.animator->enabled());
    EXPECT_FALSE(animal.healthBar->gameObject().activeSelf());
    EXPECT_FALSE(animal.GetComponent<MinimapMarker>()->showAlternative);
    Advance(0.45f);
    EXPECT_TRUE(animal.GetComponent<MinimapMarker>()->showAlternative);
    EXPECT_EQ(director.currentCoins, paid);
}

// Over many picks only Walk and Run come up, both of them.
TEST_F(AnimalTest, RandomPicksAreWalkOrRunNeverIdle)
{
    AnimalAI& animal = MakeAnimal({0, 0, 0}, {{5, 0, 0}, {-5, 0, 0}});
    std::set<State> seen;
    for (int i = 0; i < 200; ++i) {
        animal.randomStateTimer = 0;
        Frame();
        seen.insert(animal.currentState);
        EXPECT_GE(animal.randomStateTimer, 5);
        EXPECT_LE(animal.randomStateTimer, 20);
    }
    EXPECT_EQ(seen, (std::set<State>{State::Walk, State::Run}));
    EXPECT_EQ(Count("Changing state randomly"), 200);
}

// No random change while the snake is seen, while an attack runs, or once dead.
TEST_F(AnimalTest, RandomChangesWaitWhileTheSnakeIsSeenAttackedOrAfterDeath)
{
    CoinCounter();
    AnimalAI& animal = MakeAnimal({0, 0, 0}, {{5, 0, 0}}, [](AnimalAI& a) {
        a.followPlayer = false;
        a.attackPlayer = false;
        a.visionRadius = 8;
        a.randomStateTimer = 0.5f;
    });
    snake->transform().setPosition({0, 0, 6});
    Advance(1);
    EXPECT_TRUE(animal.playerInRange);
    EXPECT_EQ(Count("Changing state randomly"), 0);

    // Out of sight the timer, long run out, changes the state on the next frame.
    snake->transform().setPosition({0, 0, 30});
    Frame();
    EXPECT_EQ(Count("Changing state randomly"), 1);

    // Attacking: a sequence long enough to outlast the wait, the snake then leaving.
    animal.attackPlayer = true;
    animal.attackRange = 2;
    animal.playerInRangeForSeconds = 0;
    animal.attackAfter = 0.2f;
    animal.attackTime = 3;
    snake->transform().setPosition({0, 0, 1});
    Frame();
    ASSERT_TRUE(animal.isAttacking);
    snake->transform().setPosition({0, 0, 30});
    animal.randomStateTimer = 0;
    Advance(1);
    EXPECT_TRUE(animal.isAttacking);
    EXPECT_EQ(Count("Changing state randomly"), 1);

    animal.getDamage(1000);
    animal.randomStateTimer = 0;
    Advance(1);
    EXPECT_EQ(Count("Changing state randomly"), 1);
    EXPECT_EQ(animal.currentState, State::Dead);
}

// A single patrol point under the animal: it draws that point again and says
// so on every frame it stays within the stopping distance.
TEST_F(AnimalTest, ASinglePatrolPointIsRedrawnAndLoggedEveryFrame)
{
    AnimalAI& animal = MakeAnimal({0, 0, 0}, {{0.25f, 0, 0}}, [](AnimalAI& a) { a.currentState = State::Walk; });
    Frame(3);
    EXPECT_EQ(animal.index, 0);
    EXPECT_EQ(Count(Cat("Moving to next point: ", Vector3{0.25f, 0, 0})), 3);
}

// Patrol points set 0.6 m above the ground: the agent comes to rest on the
// mesh under its point, never within the 0.5 m stopping distance of the point
// itself, and must still go on to the next one instead of standing there for
// good.
TEST_F(AnimalTest, APatrolPointAboveTheMeshIsReachedWhenTheAgentComesToRestUnderIt)
{
    AnimalAI& animal = MakeAnimal({0, 0, 0}, {{3, 0.6f, 0}, {-3, 0.6f, 0}}, [](AnimalAI& a) {
        a.currentState = State::Walk;
        a.followPlayer = false;
        a.attackPlayer = false;
        a.randomStateTimer = 1000;
    });
    Advance(12);
    EXPECT_GE(Count("Moving to next point: "), 2) << "the walk goes on from point to point";
    EXPECT_EQ(animal.currentState, State::Walk);
}

// The scene's references may be pointed elsewhere during play (a console
// line, a script): the next frame follows them, the old targets are left as
// they were.
TEST_F(AnimalTest, ReferencesPointedElsewhereDuringPlayAreFollowed)
{
    snake->transform().setPosition({0, 0, 5});
    AnimalAI& animal = MakeAnimal({0, 0, 0}, {{0.25f, 0, 0}}, [](AnimalAI& a) {
        a.currentState = State::Walk;
        a.followPlayer = false;
        a.attackPlayer = false;
    });
    Frame();
    GameObject& oldBar = animal.healthBar->gameObject();
    ASSERT_TRUE(oldBar.activeSelf());

    GameObject& newBar = GameObject::Create("OtherBar", &animal.transform());
    animal.healthBar = &newBar.AddComponent<Image>();
    GameObject& point = GameObject::Create("Far");
    point.transform().setPosition({0, 0, -0.4f});
    animal.movingPoints[0] = &point.transform();
    snake->transform().setPosition({0, 0, 30});
    Frame();
    EXPECT_FALSE(newBar.activeSelf());
    EXPECT_TRUE(oldBar.activeSelf()) << "the bar no longer named is left alone";
    EXPECT_EQ(Count(Cat("Moving to next point: ", Vector3{0, 0, -0.4f})), 1);
}

// 100 is full whatever the animal starts with.
TEST_F(AnimalTest, TheHealthBarCountsAHundredAsFull)
{
    snake->transform().setPosition({0, 0, 5});
    AnimalAI& animal = MakeAnimal({0, 0, 0}, {{5, 0, 0}}, [](AnimalAI& a) {
        a.health = 200;
        a.followPlayer = false;
        a.attackPlayer = false;
    });
    Frame();
    EXPECT_FLOAT_EQ(animal.healthBarFill->fillAmount(), 1);
    animal.getDamage(50);
    Frame();
    EXPECT_FLOAT_EQ(animal.healthBarFill->fillAmount(), 1);
    animal.getDamage(60);
    Frame();
    EXPECT_FLOAT_EQ(animal.healthBarFill->fillAmount(), 0.9f);
}

// The ragdoll death: the sound, 0.12 s, then the bones fall while the main
// body stays kinematic and the animal's own parts switch off.
TEST_F(AnimalTest, ARagdollDeathLeavesTheMainBodyKinematicWhileTheBonesFall)
{
    CoinCounter();
    AnimalAI& animal = MakeAnimal({0, 0, 0}, {{5, 0, 0}}, {}, true);
    Frame();
    Ragdoll& ragdoll = *animal.ragdoll;
    ASSERT_EQ(ragdoll.rigidbodies.size(), 2u);
    for (const auto& body : ragdoll.rigidbodies) {
        EXPECT_TRUE(body->isKinematic);
        EXPECT_FALSE(body->enabled()) << "an animated bone stays out of the simulation";
    }
    for (const auto& collider : ragdoll.colliders) EXPECT_FALSE(collider->enabled());
    Transform& bone = ragdoll.center->transform();
    const float standing = bone.position().y;

    animal.getDamage(100);
    Advance(0.05f);
    EXPECT_EQ(Count("Boar Ragdoll Die"), 0);
    Advance(0.1f);
    EXPECT_EQ(Count("Boar Ragdoll Die"), 1);
    EXPECT_TRUE(ragdoll.playerRB->isKinematic);
    EXPECT_FALSE(ragdoll.playerCollider->enabled());
    EXPECT_FALSE(animal.animator->enabled());
    EXPECT_FALSE(animal.navMeshAgent->enabled());
    for (const auto& body : ragdoll.rigidbodies) {
        EXPECT_FALSE(body->isKinematic);
        EXPECT_TRUE(body->enabled());
    }
    for (const auto& collider : ragdoll.colliders) EXPECT_TRUE(collider->enabled());
    Advance(1);
    // Held together by its joint: the leg still hangs from the body.
    EXPECT_LT(Vector3::Distance(ragdoll.rigidbodies[1]->transform().position(), bone.position()), 0.7f);
    EXPECT_LT(bone.position().y, standing - 0.2f);
    EXPECT_FALSE(animal.enabled());
}

// A gap in the level's content: one error naming the animal and the field,
// and the animal holds still instead of failing every frame.
TEST_F(AnimalTest, AMissingPreconditionLogsOnceAndTheAnimalStandsStill)
{
    const Tune gaps[] = {
        [](AnimalAI& a) { a.movingPoints.clear(); },
        [](AnimalAI& a) { DestroyImmediate(a.healthBar->transform().GetChild(0).gameObject()); },
        [](AnimalAI& a) { a.animatorParameters.pop_back(); },
    };
    const char* fields[] = {"movingPoints", "healthBar", "animatorParameters"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(fields[i]);
        log.Clear();
        snake->transform().setPosition({0, 0, 3});
        AnimalAI& animal = MakeAnimal({0, 0, 0}, {{5, 0, 0}}, [&](AnimalAI& a) {
            a.currentState = State::Walk;
            gaps[i](a);
        });
        Advance(0.5f);
        EXPECT_EQ(Errors(), 1);
        EXPECT_EQ(Count(Cat("Animal Boar: ", fields[i])), 1);
        EXPECT_LT(Vector3::Distance(animal.transform().position(), {0, 0, 0}), 0.05f);
        Destroy(animal.gameObject());
        Frame();
    }
}

}  // namespace
}  // namespace sq
