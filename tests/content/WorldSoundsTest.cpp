#include <gtest/gtest.h>

#include <cmath>

#include "content/sound/Synth.h"
#include "content/world/WorldSounds.h"
#include "platform/audio/AudioClip.h"

namespace sq {
namespace {

TEST(WorldSoundsTest, EachAmbientIsASixteenSecondSeamlessLoopUnderFullScale)
{
    for (const char* name : {"ambient_forest", "ambient_snow", "ambient_story"}) {
        const auto clip = WorldSounds::Make(name);
        ASSERT_TRUE(clip) << name;
        const synth::Stats st = synth::Measure(*clip);
        EXPECT_NEAR(st.seconds, 16, 0.01) << name;
        EXPECT_LE(st.peakDb, -1) << name;   // the sound design's ceiling
        EXPECT_GE(st.peakDb, -15) << name;  // and still heard
        EXPECT_GT(st.rmsDb, -40) << name;
        EXPECT_LT(st.rmsDb, st.peakDb - 3) << name;  // a bed of sound, not a wall
        // Wrapped voices join the last sample to the first: no click on the loop.
        const auto& s = clip->data();
        EXPECT_LT(std::abs(s.back() - s.front()), 0.05f) << name;
    }
    EXPECT_EQ(WorldSounds::Make("ambient_desert"), nullptr);
}

TEST(WorldSoundsTest, TheSameNameMakesTheSameSamples)
{
    EXPECT_EQ(WorldSounds::Make("ambient_snow")->data(), WorldSounds::Make("ambient_snow")->data());
    EXPECT_NE(WorldSounds::Make("ambient_snow")->data(), WorldSounds::Make("ambient_forest")->data());
}

}  // namespace
}  // namespace sq
