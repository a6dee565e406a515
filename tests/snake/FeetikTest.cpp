#include <gtest/gtest.h>

#include "SnakeFixture.h"
#include "platform/physics/BoxCollider.h"
#include "snake/feetik.h"

namespace sq {
namespace {

class FeetikTest : public SnakeTest {
protected:
    // A flat ground with the two ray points 1 m ahead and behind, and a step
    // under the front point whose height the test chooses.
    void Build(float frontGround)
    {
        GameObject& ground = GameObject::Create("Ground");
        ground.transform().setPosition({0, -0.5f, -2});
        ground.AddComponent<BoxCollider>().size = {4, 1, 4};
        step = &GameObject::Create("Step");
        step->transform().setPosition({0, frontGround - 0.5f, 2});
        step->AddComponent<BoxCollider>().size = {4, 1, 4};
        GameObject& body = GameObject::Create("Body");
        body.transform().setPosition({0, 1, 0});
        Transform& front = GameObject::Create("Front", &body.transform()).transform();
        front.setLocalPosition({0, 0, 1});
        Transform& back = GameObject::Create("Back", &body.transform()).transform();
        back.setLocalPosition({0, 0, -1});
        ik = &body.AddComponent<feetik>();
        ik->raycastPointFront = &front;
        ik->raycastPointBack = &back;
    }
    float Pitch() const
    {
        float x = ik->transform().eulerAngles().x;
        return x > 180 ? x - 360 : x;
    }
    GameObject* step = nullptr;
    feetik* ik = nullptr;
};

// Within 0.05 m nothing turns and the unlock starts; ground farther away in
// front pitches the front down 0.1 degrees a frame.
TEST_F(FeetikTest, DeadBandThenForwardPitch)
{
    Build(0.04f);
    engine.Frame(kStep);
    engine.Frame(kStep);
    EXPECT_FLOAT_EQ(Pitch(), 0);
    EXPECT_TRUE(ik->resetingBools);

    step->transform().setPosition({0, -0.3f - 0.5f, 2});
    for (int i = 0; i < 10; ++i) engine.Frame(kStep);
    EXPECT_NEAR(Pitch(), 1.0f, 1e-3f);
    EXPECT_TRUE(ik->rotatingForward);
}

// Right after a forward pitch a slope that asks for a backward one waits for
// the unlock, 0.5 s after the dead band was last entered.
TEST_F(FeetikTest, LockHoldsTheOtherDirectionUntilTheUnlock)
{
    Build(-0.3f);
    for (int i = 0; i < 5; ++i) engine.Frame(kStep);
    EXPECT_TRUE(ik->rotatingForward);
    const float pitched = Pitch();
    step->transform().setPosition({0, 0.3f - 0.5f, 2});  // ground now nearer in front
    engine.Frame(kStep);
    EXPECT_FLOAT_EQ(Pitch(), pitched);  // no backward step while locked
    EXPECT_TRUE(ik->resetingBools);     // neither step applied: the unlock began
    Run(0.45f);
    EXPECT_TRUE(ik->rotatingForward);
    Run(0.1f);
    EXPECT_FALSE(ik->rotatingForward);
    engine.Frame(kStep);
    EXPECT_TRUE(ik->rotatingBackward);
    EXPECT_LT(Pitch(), pitched);
}

}  // namespace
}  // namespace sq
