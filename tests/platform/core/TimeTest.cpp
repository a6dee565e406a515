#include <gtest/gtest.h>

#include <type_traits>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

namespace sq {

class FixedCounter : public Component {
public:
    int steps = 0;
    void FixedUpdate() override { ++steps; }
};

namespace {

// Game code reads the clock; only the time scale and the fixed step are its to set.
static_assert(!std::is_assignable_v<decltype((Time::deltaTime)), float>);
static_assert(!std::is_assignable_v<decltype((Time::fixedTime)), float>);
static_assert(!std::is_assignable_v<decltype((Time::frameCount)), int>);
static_assert(std::is_assignable_v<decltype((Time::timeScale)), float>);

TEST(TimeTest, AnHourOfFixedStepsEndsAtAnHour)
{
    Engine engine;
    // 10,800 frames of the longest counted delta (1/3 s): 180,000 steps of 0.02 s.
    for (int i = 0; i < 10800; ++i)
        engine.Frame(1.0f / 3.0f);
    // The step is the float 0.02f (0.0199999995529651641845703125 s).
    EXPECT_NEAR(Time::fixedTimeAsDouble, 180000 * static_cast<double>(0.02f), 1e-6);
    EXPECT_NEAR(Time::fixedTime, 3600.0f, 1e-3f);
    EXPECT_NEAR(Time::timeAsDouble, 3600.0, 1e-3);
    EXPECT_EQ(Time::frameCount, 10800);
}

TEST(TimeTest, FixedStepsPerFrameAreCappedAndTheFractionIsKept)
{
    Engine engine;
    FixedCounter& counter = GameObject::Create("Counter").AddComponent<FixedCounter>();
    engine.Frame(0);  // starts the counter
    struct Case {
        float timeScale, delta;
        int steps;  // by hand: min(floor(accumulated / 0.02), ceil((1/3) / 0.02) = 17)
    };
    const Case cases[] = {
        {100, 1.0f / 60, 17},  // 1.6667 s of game time: 83 steps asked, 17 run, 0.0067 s kept
        {1, 0.015f, 1},        // 0.0067 + 0.015 = 0.0217 s: one step, which a dropped fraction would miss
        {1, 0.015f, 0},        // 0.0017 + 0.015 = 0.0167 s
        {10, 0.1f, 17},        // 1 s asked: capped
    };
    int expectedTotal = 0;
    for (const Case& c : cases) {
        Time::timeScale = c.timeScale;
        const int before = counter.steps;
        engine.Frame(c.delta);
        EXPECT_EQ(counter.steps - before, c.steps) << c.timeScale << " x " << c.delta;
        expectedTotal += c.steps;
    }
    EXPECT_NEAR(Time::fixedTimeAsDouble, expectedTotal * static_cast<double>(0.02f), 1e-9);
}

TEST(TimeTest, AChangedFixedStepCountsOnFromWhereTheOldOneStopped)
{
    Engine engine;
    engine.Frame(0.05f);  // two steps of 0.02: 0.04, 0.01 s left
    EXPECT_NEAR(Time::fixedTimeAsDouble, 0.04, 1e-9);
    Time::fixedDeltaTime = 0.01f;
    engine.Frame(0.02f);  // 0.03 s: three steps of 0.01
    EXPECT_NEAR(Time::fixedTimeAsDouble, 0.07, 1e-6);
}

}  // namespace
}  // namespace sq
