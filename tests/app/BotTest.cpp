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
    snake->setPosition({0, 0, -4});  // 14 m: within casting range
    Step();
    EXPECT_TRUE(Input::GetMouseButton(1));
    EXPECT_EQ(bot.casts(), 1);
    Step();
    EXPECT_FALSE(Input::GetMouseButton(1));  // not again before its interval

    snake->setPosition({0, 0, 8});  // 2 m: bite, a fresh click every other frame
    Step();
    EXPECT_TRUE(Input::GetMouseButton(0));
    Step();
    EXPECT_FALSE(Input::GetMouseButton(0));
    Step();
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_EQ(bot.bites(), 2);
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
