#include <gtest/gtest.h>

#include "SnakeFixture.h"
#include "gameplay/GameManager.h"
#include "gameplay/QuestManager.h"
#include "platform/ui/Button.h"

namespace sq {
namespace {

class SnakeCombatTest : public SnakeTest {};

// The shield absorbs seven hits of 10, its bar running ahead of its points;
// health then takes ten hits and the tenth (health exactly 0) kills.
TEST_F(SnakeCombatTest, ShieldThenHealthThenDeath)
{
    auto& director = GameObject::Create("Director").AddComponent<GameManager>();
    snake->shield = 100;
    Activate();

    const float shieldBars[] = {0.9f, 0.7824f, 0.6395f, 0.4577f, 0.2077f, 0, 0};
    const float shieldPoints[] = {85, 70, 55, 40, 25, 10, -5};
    for (int i = 0; i < 7; ++i) {
        snake->getDamage(10);
        EXPECT_NEAR(shieldBar->fillAmount(), shieldBars[i], 1e-4f) << "shield hit " << i + 1;
        EXPECT_FLOAT_EQ(snake->shield, shieldPoints[i]);
        EXPECT_FLOAT_EQ(snake->playerHealth, 100);
    }
    const float healthBars[] = {0.9f, 0.7889f, 0.6639f, 0.521f, 0.3544f, 0.1544f, 0, 0, 0};
    for (int i = 0; i < 9; ++i) {
        snake->getDamage(10);
        EXPECT_NEAR(healthBar->fillAmount(), healthBars[i], 1e-4f) << "health hit " << i + 1;
        EXPECT_FALSE(snake->dead());
    }
    EXPECT_FALSE(director.getGameOverState());
    snake->getDamage(10);
    EXPECT_TRUE(snake->dead());
    EXPECT_EQ(log.Count("Snake died"), 1);
    EXPECT_TRUE(director.getGameOverState());  // the fail sequence runs on the snake
    EXPECT_FALSE(snake->IsInvoking("HissSound"));

    snake->getDamage(10);
    EXPECT_EQ(log.Count("Some Error in PlayerGetDamage()"), 1);
    EXPECT_EQ(log.Count("Took Damage: 10"), 18);
}

// Enemies straight ahead at 5, 12, 25 and 40: the farthest within range is
// the target; 30 is out of the default range, 29.99 in; beside is not ahead.
TEST_F(SnakeCombatTest, SpecialAttackTargetIsFarthestInFrontAndInRange)
{
    auto& director = GameObject::Create("Director").AddComponent<GameManager>();
    auto& quests = GameObject::Create("Quests").AddComponent<QuestManager>();
    Activate();
    director.snakes = {&snake->transform()};
    director.currentSnakeNo = 1;

    struct Case {
        std::vector<Vector3> enemies;
        int expected;  // index into enemies, -1 none
    };
    const Case cases[] = {
        {{{0, 0, 5}, {0, 0, 12}, {0, 0, 25}, {0, 0, 40}}, 2},
        {{{0, 0, 30}}, -1},
        {{{0, 0, 29.99f}}, 0},
        {{{10, 0, 0}}, -1},
        {{{0, 0, -5}}, -1},
        {{{0, 0, 0}}, -1},
        {{{3, 0, 0.01f}, {0, 0, -2}}, 0},
        {{}, -1},
    };
    for (const Case& c : cases) {
        std::vector<Ref<GameObject>>& list = quests.GetEnemiesList();
        for (auto& e : list) Destroy(e.get());
        list.clear();
        std::vector<Transform*> made;
        for (const Vector3& p : c.enemies) {
            GameObject& e = GameObject::Create("Enemy");
            e.tag = "Enemy";
            e.transform().setPosition(p);
            list.emplace_back(&e);
            made.push_back(&e.transform());
        }
        Transform* target = snake->ChooseTarget();
        EXPECT_EQ(target, c.expected < 0 ? nullptr : made[static_cast<size_t>(c.expected)])
            << "first enemy at z " << (c.enemies.empty() ? 0.0f : c.enemies[0].z);
    }
}

// The snake stands specialAttackAnimTime - 0.05 s with the fireball and
// 0.1 + specialAttackAnimTime - startAfterTime s with the ice fall.
TEST_F(SnakeCombatTest, StandingTimeOfBothSpecialAttacks)
{
    snake->startAfterTime = 0.5f;
    snake->specialAttackAnimTime = 1.2f;
    snake->specialAttackRefillTime = 10;
    Activate();
    const struct {
        SpecialAttackType type;
        float standing;
    } cases[] = {{SpecialAttackType::Fireball, 1.15f}, {SpecialAttackType::Icefall, 0.8f}};
    for (const auto& c : cases) {
        snake->RevivePlayer();
        snake->setSpecialAttack(c.type);
        snake->SpecialAttack();
        EXPECT_TRUE(Get<bool>("stoppedBySpecialAttack"));
        int frames = 0;
        while (Get<bool>("stoppedBySpecialAttack") && frames < 600) {
            engine.Frame(kStep);
            ++frames;
        }
        EXPECT_NEAR(frames * kStep, c.standing, 1.5f * kStep) << static_cast<int>(c.type);
    }
}

// The button's image fills linearly over the refill time; a second cast
// before it is full is refused with its log line.
TEST_F(SnakeCombatTest, RefillFillsTheButtonAndLogsOnce)
{
    GameObject& button = GameObject::Create("Special");
    button.AddComponent<Button>();
    Image& ring = GameObject::Create("Ring", &button.transform()).AddComponent<Image>();
    snake->specialAttackBtn = button.GetComponent<Button>();
    snake->specialAttackRefillTime = 2;
    snake->setSpecialAttack(SpecialAttackType::Icefall);
    Activate();

    snake->SpecialAttack();
    EXPECT_EQ(log.Count("SpecialAttacking"), 1);
    Run(0.5f);
    EXPECT_NEAR(ring.fillAmount(), 0.25f, 0.01f);
    snake->SpecialAttack();
    EXPECT_EQ(log.Count("PlayerDead Cant perform Special Attack"), 1);
    Run(1.0f);
    EXPECT_NEAR(ring.fillAmount(), 0.75f, 0.01f);
    EXPECT_EQ(log.Count("SpecialAttackRefilled"), 0);
    Run(0.51f);
    EXPECT_EQ(log.Count("SpecialAttackRefilled"), 1);
    EXPECT_GE(ring.fillAmount(), 1.0f);
    Run(1.0f);
    EXPECT_EQ(log.Count("SpecialAttackRefilled"), 1);
    snake->SpecialAttack();
    EXPECT_EQ(log.Count("SpecialAttacking"), 2);
}

// An attack runs its timing: hurt at attackAfter, over at attackAnimLength -
// attackAnimTimeOffset, ready again attackDelay later; a second bite while
// one runs is ignored, one while recovering is refused.
TEST_F(SnakeCombatTest, AttackTiming)
{
    snake->attackAfter = 0.2f;
    snake->attackAnimLength = 0.8f;
    snake->attackAnimTimeOffset = 0.1f;
    snake->attackDelay = 0.3f;
    Activate();
    snake->Attack(nullptr);
    snake->Attack(nullptr);
    EXPECT_EQ(log.Count("Attack"), 2);
    EXPECT_EQ(log.Count("Some Error in playerAttack()"), 0);
    EXPECT_TRUE(snake->getCurrentAttackingState());
    EXPECT_FALSE(snake->getDamageWindow());
    Run(0.25f);
    EXPECT_TRUE(snake->getDamageWindow());
    Run(0.5f);  // 0.75 s: past 0.7
    EXPECT_FALSE(snake->getCurrentAttackingState());
    EXPECT_FALSE(snake->getAttackReadyState());
    snake->Attack(nullptr);
    EXPECT_EQ(log.Count("Some Error in playerAttack()"), 1);
    Run(0.3f);  // 1.05 s: past 1.0
    EXPECT_TRUE(snake->getAttackReadyState());
    EXPECT_FALSE(snake->getDamageWindow());
}

}  // namespace
}  // namespace sq
