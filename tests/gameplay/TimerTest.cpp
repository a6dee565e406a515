#include "gameplay/Timer.h"

#include <gtest/gtest.h>

#include "GameplayFixture.h"

namespace sq {
namespace {

struct Shown {
    float seconds;
    const char* text;
};

class TimerText : public ::testing::TestWithParam<Shown> {
protected:
    Engine engine;
};

TEST_P(TimerText, ShowsWholeMinutesAndSecondsTruncatedTowardZero)
{
    auto& label = GameObject::Create("TimerText").AddComponent<Text>();
    auto& timer = GameObject::Create("Timer").AddComponent<Timer>();
    // One frame of a quarter second (exact in binary) brings it to the value shown.
    timer.set(GetParam().seconds + 0.25f, &label);
    engine.Frame(0.25f);
    EXPECT_EQ(label.text, GetParam().text);
    EXPECT_EQ(timer.getRemainingTime(), GetParam().seconds > 0 ? GetParam().seconds : 0);
}

INSTANTIATE_TEST_SUITE_P(Values, TimerText,
                         ::testing::Values(Shown{65, "01:05"}, Shown{59, "00:59"}, Shown{75.5f, "01:15"},
                                           Shown{9.75f, "00:09"}, Shown{0.5f, "00:00"},
                                           Shown{-1.25f, "00:-01"}, Shown{-75.5f, "-01:-15"}));

TEST_F(GameplayTest, CountdownOfSixtyFiveSecondsShowsFiftyNineSixSecondsLater)
{
    LoadTestMode("Forest", 2);
    Menu().setTime(65);
    Frame();  // frozen behind the instructions
    EXPECT_EQ(TextAt("/Canvas/GamePlayPanel/TimerText"), "01:05");
    Play();
    for (int i = 0; i < 24; ++i)
        engine.Frame(0.25f);
    EXPECT_EQ(TextAt("/Canvas/GamePlayPanel/TimerText"), "00:59");
    engine.Frame(0.25f);
    EXPECT_EQ(TextAt("/Canvas/GamePlayPanel/TimerText"), "00:58");
    // Switched off, it neither counts nor writes.
    Menu().SetTimer(false);
    Advance(3);
    EXPECT_EQ(TextAt("/Canvas/GamePlayPanel/TimerText"), "00:58");
    EXPECT_FLOAT_EQ(Menu().getRemainingTime(), 58.75f);
}

struct Ending {
    bool ticking;
    int framesToTimeOver;
};

class TimeOver : public GameplayTest, public ::testing::WithParamInterface<Ending> {};

// A frame that starts the ticking skips that frame's time-over check, so one
// long frame from above ten seconds to below zero ends the level a frame later.
TEST_P(TimeOver, ComesInTheFirstFrameAtOrBelowZeroThatDoesNotStartTheTicking)
{
    LoadTestMode("Forest", 2);
    Play();
    auto& timer = Get<Timer>("/Canvas/Timer");
    const FieldInfo* ticking = TypeOf<Timer>().FindField("_tickingSound");
    ticking->Write(static_cast<Object*>(&timer), &GetParam().ticking);
    Menu().setTime(10.5f);
    Time::timeScale = 1000;  // one frame of 16.7 s of game time
    int frames = 0;
    while (timer.enabled() && frames < 5) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(frames, GetParam().framesToTimeOver);
    EXPECT_TRUE(Director().getGameOverState());
    bool started = false;
    TypeOf<Timer>().FindField("_playingTickingSound")->Read(static_cast<Object*>(&timer), &started);
    EXPECT_EQ(started, GetParam().ticking);
}

INSTANTIATE_TEST_SUITE_P(Ticking, TimeOver, ::testing::Values(Ending{true, 2}, Ending{false, 1}));

TEST_F(GameplayTest, TimeOverDuringAWinStartsNoFailAndTheCountGoesOnBelowZero)
{
    LoadTestMode("Forest", 3);
    Play();
    Menu().setTime(0.5f);
    KillAll();  // the win sequence's first two seconds: the timer still runs
    Advance(1.75f);
    EXPECT_TRUE(Get<Timer>("/Canvas/Timer").enabled());
    EXPECT_EQ(TextAt("/Canvas/GamePlayPanel/TimerText"), "00:-01");
    EXPECT_EQ(Menu().getRemainingTime(), 0);
    Advance(2);
    EXPECT_TRUE(Active("/Canvas/CompletePanel"));
    EXPECT_FALSE(Active("/Canvas/FailPanel"));
    // Timer at 0 and a win delay of 1: no bonus.
    EXPECT_EQ(TextAt("/Canvas/CompletePanel/CoinsAmount"), "0");
}

}  // namespace
}  // namespace sq
