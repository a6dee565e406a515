#include <gtest/gtest.h>

#include "platform/core/Color.h"
#include "platform/core/Mathf.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Vector2.h"
#include "platform/core/Vector2Int.h"
#include "platform/core/Vector3.h"

namespace sq {
namespace {

void ExpectVectorNear(Vector3 actual, Vector3 expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Same rotation, to within a thousandth of a degree.
void ExpectSameRotation(Quaternion actual, Quaternion expected)
{
    EXPECT_LT(Quaternion::Angle(actual, expected), 1e-3f)
        << "got (" << actual.x << ", " << actual.y << ", " << actual.z << ", " << actual.w << ")";
}

TEST(QuaternionTest, SingleAxisTurnsFollowTheLeftHandedFrame)
{
    struct Case {
        Vector3 euler;
        Vector3 axis;
        float degrees;
        Vector3 input, expected;
    };
    const Case cases[] = {
        {{0, 90, 0}, Vector3::up(), 90, Vector3::forward(), Vector3::right()},    // yaw: forward to right
        {{90, 0, 0}, Vector3::right(), 90, Vector3::forward(), Vector3::down()},  // pitch: nose down
        {{0, 0, 90}, Vector3::forward(), 90, Vector3::right(), Vector3::up()},    // roll
        {{0, -90, 0}, Vector3::up(), -90, Vector3::forward(), Vector3::left()},
    };
    for (const Case& c : cases) {
        ExpectVectorNear(Quaternion::Euler(c.euler) * c.input, c.expected);
        ExpectVectorNear(Quaternion::AngleAxis(c.degrees, c.axis * 3.0f) * c.input, c.expected);
    }
}

TEST(QuaternionTest, EulerAppliesRollThenPitchThenYaw)
{
    // Euler(90, 90, 90), applied roll, pitch, yaw in turn:
    //   +Z: roll keeps it, pitch takes it to -Y, yaw keeps -Y.
    //   +Y: roll takes it to -X, pitch keeps -X, yaw takes -X to +Z.
    //   +X: roll takes it to +Y, pitch takes +Y to +Z, yaw takes +Z to +X.
    // Yaw first would instead send +Z to +X and then +Y.
    Quaternion q = Quaternion::Euler(90, 90, 90);
    ExpectVectorNear(q * Vector3::forward(), Vector3::down());
    ExpectVectorNear(q * Vector3::up(), Vector3::forward());
    ExpectVectorNear(q * Vector3::right(), Vector3::right());

    ExpectSameRotation(Quaternion::Euler(30, 60, 45), Quaternion::AngleAxis(60, Vector3::up()) *
                                                          Quaternion::AngleAxis(30, Vector3::right()) *
                                                          Quaternion::AngleAxis(45, Vector3::forward()));
}

TEST(QuaternionTest, EulerAnglesRoundTrip)
{
    struct Case {
        Vector3 in, out;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{30, 45, 60}, {30, 45, 60}},
        {{-45, 480, -10}, {315, 120, 350}},  // wrapped into [0, 360)
        {{80, 270, 350}, {80, 270, 350}},
        {{10, 0, 180}, {10, 0, 180}},
        // Straight down: yaw and roll share an axis, so the turn is all yaw (30 - 20).
        {{90, 30, 20}, {90, 10, 0}},
        // Straight up: there roll adds to yaw (30 + 20).
        {{-90, 30, 20}, {270, 50, 0}},
    };
    for (const Case& c : cases) {
        Vector3 e = Quaternion::Euler(c.in).eulerAngles();
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(e[i], 0.0f);
            EXPECT_LT(e[i], 360.0f);
            EXPECT_NEAR(Mathf::DeltaAngle(e[i], c.out[i]), 0.0f, 1e-2f)
                << "in (" << c.in.x << ", " << c.in.y << ", " << c.in.z << ") axis " << i << " got " << e[i];
        }
        ExpectSameRotation(Quaternion::Euler(e), Quaternion::Euler(c.in));
    }
}

TEST(QuaternionTest, LookRotation)
{
    struct Case {
        Vector3 forward, up, euler;
    };
    const Case cases[] = {
        {{1, 0, 0}, Vector3::up(), {0, 90, 0}},
        {{0, -1, 1}, Vector3::up(), {45, 0, 0}},   // looking down at 45 degrees
        {{0, 0, -5}, Vector3::up(), {0, 180, 0}},  // length does not matter
        {{0, 0, 1}, {1, 1, 0}, {0, 0, -45}},       // up need not be perpendicular
    };
    for (const Case& c : cases) {
        ExpectSameRotation(Quaternion::LookRotation(c.forward, c.up), Quaternion::Euler(c.euler));
    }

    ExpectSameRotation(Quaternion::LookRotation(Vector3::zero()), Quaternion::identity());

    // Forward along up: roll is undefined; the shortest turn from +Z is taken.
    Quaternion skyward = Quaternion::LookRotation(Vector3::up(), Vector3::up());
    ExpectVectorNear(skyward * Vector3::forward(), Vector3::up());
    ExpectSameRotation(skyward, Quaternion::Euler(-90, 0, 0));
}

TEST(QuaternionTest, SlerpAndLerpTakeTheShorterWay)
{
    // Yaw 10 and yaw 350 are 20 degrees apart through 0, and their quaternions
    // have a negative dot, so only the sign flip finds the short way.
    Quaternion a = Quaternion::Euler(0, 10, 0);
    Quaternion b = Quaternion::Euler(0, 350, 0);
    ASSERT_LT(Quaternion::Dot(a, b), 0.0f);

    ExpectSameRotation(Quaternion::Slerp(a, b, 0.5f), Quaternion::identity());
    ExpectSameRotation(Quaternion::Slerp(a, b, 0.25f), Quaternion::Euler(0, 5, 0));
    ExpectSameRotation(Quaternion::Lerp(a, b, 0.5f), Quaternion::identity());
    ExpectSameRotation(Quaternion::Slerp(a, b, 2.0f), b);  // t clamped
    ExpectSameRotation(Quaternion::Lerp(a, b, -1.0f), a);

    Quaternion l = Quaternion::Lerp(a, b, 0.3f);
    EXPECT_NEAR(Quaternion::Dot(l, l), 1.0f, 1e-6f);
}

TEST(QuaternionTest, FromToAndRotateTowards)
{
    ExpectSameRotation(Quaternion::FromToRotation(Vector3::forward(), {3, 0, 0}),
                       Quaternion::Euler(0, 90, 0));
    // Opposite directions: a horizontal one turns about the vertical.
    ExpectSameRotation(Quaternion::FromToRotation(Vector3::forward(), Vector3::back()),
                       Quaternion::Euler(0, 180, 0));
    ExpectVectorNear(Quaternion::FromToRotation(Vector3::up(), Vector3::down()) * Vector3::up(),
                     Vector3::down());

    Quaternion from = Quaternion::identity();
    Quaternion to = Quaternion::Euler(0, 90, 0);
    ExpectSameRotation(Quaternion::RotateTowards(from, to, 30), Quaternion::Euler(0, 30, 0));
    ExpectSameRotation(Quaternion::RotateTowards(from, to, 500), to);
    EXPECT_NEAR(Quaternion::Angle(from, to), 90.0f, 1e-4f);
}

TEST(Vector3Test, LeftHandedCrossAndAngles)
{
    EXPECT_EQ(Vector3::Cross(Vector3::right(), Vector3::up()), Vector3::forward());
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward(), Vector3::right(), Vector3::up()), 90.0f, 1e-4f);
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward(), Vector3::left(), Vector3::up()), -90.0f, 1e-4f);
    EXPECT_NEAR(Vector3::Angle({1, 0, 0}, {1, 1, 0}), 45.0f, 1e-4f);
    EXPECT_EQ(Vector3::ProjectOnPlane({2, 3, 4}, {0, 5, 0}), Vector3(2, 0, 4));
    EXPECT_EQ(Vector3::MoveTowards(Vector3::zero(), {0, 0, 10}, 4), Vector3(0, 0, 4));
    EXPECT_EQ(Vector3::MoveTowards(Vector3::zero(), {0, 0, 3}, 4), Vector3(0, 0, 3));
}

TEST(Vector3Test, SmoothDampAlongOneAxisMatchesScalar)
{
    Vector3 position = Vector3::zero();
    Vector3 velocity = Vector3::zero();
    float x = 0.0f;
    float v = 0.0f;
    for (int step = 0; step < 50; ++step) {
        position = Vector3::SmoothDamp(position, {5, 0, 0}, velocity, 0.3f, 4.0f, 0.02f);
        x = Mathf::SmoothDamp(x, 5.0f, v, 0.3f, 4.0f, 0.02f);
        ASSERT_NEAR(position.x, x, 1e-5f) << "step " << step;
        ASSERT_NEAR(velocity.x, v, 1e-4f) << "step " << step;
        EXPECT_LE(position.x, 5.0f);
    }
    EXPECT_EQ(position.y, 0.0f);
}

TEST(Vector2Test, LengthHelpers)
{
    EXPECT_EQ(Vector2(3, 4).magnitude(), 5.0f);
    EXPECT_EQ(Vector2(1e-7f, 0).normalized(), Vector2::zero());
    EXPECT_EQ(Vector2::ClampMagnitude({6, 8}, 5), Vector2(3, 4));
    EXPECT_EQ(Vector2::Lerp({0, 0}, {2, 4}, 2.0f), Vector2(2, 4));
    EXPECT_NE(Vector2Int(1, 2), Vector2Int(2, 1));
}

TEST(MathfTest, DeltaAngle)
{
    struct Case {
        float current, target, expected;
    };
    const Case cases[] = {
        {350, 10, 20}, {10, 350, -20}, {0, 180, 180},  {180, 0, 180},
        {0, 540, 180}, {-720, 45, 45}, {0, -190, 170},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(Mathf::DeltaAngle(c.current, c.target), c.expected)
            << c.current << " -> " << c.target;
    }
}

TEST(MathfTest, SmoothDampAngleGoesTheShortWay)
{
    // One step from 350 toward 10, smoothTime 0.1, dt 0.02, velocity 0:
    //   DeltaAngle(350, 10) = 20, so the target becomes 370.
    //   omega = 2 / 0.1 = 20; x = 20 * 0.02 = 0.4
    //   exp = 1 / (1 + 0.4 + 0.48 * 0.16 + 0.235 * 0.064) = 1 / 1.49184 = 0.6703132
    //   change = 350 - 370 = -20 (no speed limit)
    //   temp = (0 + 20 * -20) * 0.02 = -8
    //   velocity = (0 - 20 * -8) * exp = 160 * 0.6703132 = 107.25011
    //   output = 370 + (-20 - 8) * exp = 370 - 18.768769 = 351.23123
    // Not past 370, so no clamp. The long way round would have gone below 350.
    float velocity = 0.0f;
    float angle = Mathf::SmoothDampAngle(350.0f, 10.0f, velocity, 0.1f, 0.02f);
    EXPECT_NEAR(angle, 351.23123f, 1e-3f);
    EXPECT_NEAR(velocity, 107.25011f, 1e-3f);

    // At rest on a paused frame: stays put, and the velocity stays a number.
    velocity = 0.0f;
    EXPECT_EQ(Mathf::SmoothDamp(3.0f, 3.0f, velocity, 0.1f, 0.0f), 3.0f);
    EXPECT_EQ(velocity, 0.0f);
}

TEST(MathfTest, RepeatWrapsNegativesUpward)
{
    struct Case {
        float t, length, expected;
    };
    const Case cases[] = {{-1, 360, 359}, {-370, 360, 350}, {725, 360, 5}, {-0.5f, 2, 1.5f}, {0, 360, 0}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(Mathf::Repeat(c.t, c.length), c.expected) << c.t << " in " << c.length;
    }
    EXPECT_FLOAT_EQ(Mathf::PingPong(3.0f, 2.0f), 1.0f);
}

TEST(MathfTest, ClampAndRound)
{
    EXPECT_EQ(Mathf::Clamp01(-0.5f), 0.0f);
    EXPECT_EQ(Mathf::Clamp01(0.3f), 0.3f);
    EXPECT_EQ(Mathf::Clamp01(1.7f), 1.0f);
    EXPECT_EQ(Mathf::Clamp(12, 0, 10), 10);

    // Halves round to even.
    struct Case {
        float in;
        int out;
    };
    const Case cases[] = {{2.5f, 2}, {3.5f, 4}, {-2.5f, -2}, {2.4f, 2}, {-2.6f, -3}};
    for (const Case& c : cases)
        EXPECT_EQ(Mathf::RoundToInt(c.in), c.out) << c.in;
}

TEST(ColorTest, LerpAndTint)
{
    EXPECT_EQ(Color::Lerp(Color::black(), Color::white(), 0.5f), Color::gray());
    EXPECT_EQ(Color::Lerp(Color::black(), Color::white(), 3.0f), Color::white());
    EXPECT_EQ(Color::red() * Color::gray(), Color(0.5f, 0, 0, 1));
    EXPECT_EQ(Color::clear().a, 0.0f);
    EXPECT_EQ(Color(0.2f, 0.4f, 0.6f).a, 1.0f);
}

}  // namespace
}  // namespace sq
