#include "app/Bot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "enemies/AnimalAI.h"
#include "platform/cameras/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/ui/Image.h"

namespace sq {
namespace {

// A snake, a camera looking along +X and two animals: what the bot sees.
class BotTest : public ::testing::Test {
protected:
    static constexpr float kStep = 1.0f / 60;

    void SetUp() override
    {
        Time::timeScale = 1;
        GameObject& cam = GameObject::Create("Main Camera");
        cam.tag = "MainCamera";
        cam.AddComponent<Camera>();
        cam.transform().setEulerAngles({0, 90, 0});
        GameObject& s = GameObject::Create("Snake");
        s.tag = "Player";
        snake = &s.transform();
        near = &Animal("Rabbit", {0, 0, 10});
        far = &Animal("Boar", {-30, 0, 0});
        engine.Frame(kStep);
    }

    GameObject& Animal(const char* name, Vector3 at)
    {
        GameObject& a = GameObject::Create(name);
        a.tag = "Enemy";
        a.transform().setPosition(at);
        a.AddComponent<AnimalAI>();
        return a;
    }

    // The bot decides, then the frame turns its input into what the game reads.
    void Step()
    {
        bot.Step(kStep);
        engine.Frame(kStep);
    }

    Engine engine;
    Bot bot{engine.input()};
    Transform* snake = nullptr;
    GameObject* near = nullptr;
    GameObject* far = nullptr;
};

TEST_F(BotTest, SteersTowardTheNearestAnimalRelativeToTheCamera)
{
    // Facing away from both animals: nothing to cast at, only to steer.
    snake->setEulerAngles({0, 180, 0});
    Step();
    // The rabbit is straight ahead in the world (+Z); with the camera facing
    // +X that is to the screen's left: Horizontal -1, Vertical 0.
    EXPECT_NEAR(Input::GetAxis("Horizontal"), -1, 1e-4);
    EXPECT_NEAR(Input::GetAxis("Vertical"), 0, 1e-4);
    // 10 m away: it sprints, with one press held for one frame.
    EXPECT_TRUE(Input::GetKey(KeyCode::LeftShift));
    Step();
    EXPECT_FALSE(Input::GetKey(KeyCode::LeftShift));
    EXPECT_EQ(bot.bites(), 0);
}

TEST_F(BotTest, CastsWithinRangeAndBitesWhenClose)
{
    snake->setPosition({0, 0, -4});  // 14 m, straight ahead: within casting range
    Step();
    EXPECT_TRUE(Input::GetMouseButton(1));
    EXPECT_EQ(bot.casts(), 1);
    Step();
    EXPECT_FALSE(Input::GetMouseButton(1));  // not again while the attack recharges

    // 1.3 m: the rabbit's near side (0.2 m without a collider) is within the
    // 1.35 m bite volume. One click, then none until the bite is over (1 s).
    snake->setPosition({0, 0, 8.7f});
    std::vector<int> pressed;
    for (int frame = 0; frame < 70; ++frame) {
        Step();
        if (Input::GetMouseButton(0)) pressed.push_back(frame);
    }
    ASSERT_EQ(pressed.size(), 2u);
    EXPECT_EQ(pressed[0], 0);
    EXPECT_GE(pressed[1], 60);
    EXPECT_LE(pressed[1], 61);
    EXPECT_EQ(bot.bites(), 2);
}

TEST_F(BotTest, WaitsForTheRefillTheHudShows)
{
    // The HUD's special-attack button, half refilled.
    GameObject& canvas = GameObject::Create("Canvas");
    GameObject& panel = GameObject::Create("GamePlayPanel");
    panel.transform().SetParent(&canvas.transform(), false);
    GameObject& button = GameObject::Create("SpecialAttackBtn");
    button.transform().SetParent(&panel.transform(), false);
    GameObject& refill = GameObject::Create("Refill");
    refill.transform().SetParent(&button.transform(), false);
    Image& fill = refill.AddComponent<Image>();
    fill.setFillAmount(0.5f);
    snake->setPosition({0, 0, -4});
    for (int frame = 0; frame < 120; ++frame) {
        Step();
        EXPECT_FALSE(Input::GetMouseButton(1));
    }
    fill.setFillAmount(1);
    Step();
    EXPECT_TRUE(Input::GetMouseButton(1));
    EXPECT_EQ(bot.casts(), 1);
}

TEST_F(BotTest, StepsOutOfReachBeforeAHunterStrikes)
{
    // The rabbit here hunts and bites within 1.5 m. The snake stands 1.4 m
    // south of it, facing it: the bot keeps still while it bites, and steps
    // back south (with the camera facing +X, the screen's right: Horizontal
    // +1) once the animal has been within its reach for 0.2 s, before the
    // 0.5 s it needs to strike.
    snake->setPosition({0, 0, 8.6f});
    Destroy(*far);
    engine.Frame(kStep);
    float stepOut = -1;
    for (int frame = 0; frame < 30; ++frame) {
        Step();
        if (Input::GetAxis("Horizontal") > 0.9f) {
            stepOut = static_cast<float>(frame + 1) * kStep;
            break;
        }
    }
    EXPECT_NEAR(stepOut, 0.2f, 2.5f * kStep);
}

TEST_F(BotTest, CountsTheFallenAndTurnsToTheNextAnimal)
{
    Step();
    bot.TakeNotes();
    Destroy(*near);
    engine.Frame(kStep);
    Step();
    EXPECT_EQ(bot.kills(), 1);
    const std::vector<std::string> notes = bot.TakeNotes();
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes.front(), "an animal falls; 1 left");
    // The boar lies along -X, straight behind the camera: Vertical -1.
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 0, 1e-4);
    EXPECT_NEAR(Input::GetAxis("Vertical"), -1, 1e-4);
}

}  // namespace
}  // namespace sq
