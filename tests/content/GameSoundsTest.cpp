#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "content/animals/AnimalSounds.h"
#include "content/sound/GameSounds.h"
#include "content/world/WorldSounds.h"
#include "content/sound/Synth.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioClips.h"
#include "platform/audio/ClipWorkers.h"
#include "platform/core/Engine.h"

namespace sq {
namespace {

struct Expect {
    const char* name;
    float minSeconds, maxSeconds;
    bool loops;
};

// Lengths from the sound design: hiss 0.6 to 1 s, bite under 0.25 s, the hit
// 0.5 s, the fanfare 2 s, one tick a second, music 30 to 60 s.
const Expect kClips[] = {
    {"hiss", 0.6f, 1.0f, false},          {"bite", 0.05f, 0.25f, false},
    {"fireball_charge", 0.5f, 2, false},  {"fireball_hit", 0.5f, 0.5f, false},
    {"icefall", 0.5f, 2, false},          {"coin", 0.2f, 1, false},
    {"crate_break", 0.2f, 1, false},      {"level_accomplished", 2, 2, false},
    {"clock_ticking", 1, 1, true},        {"music_forest", 30, 60, true},
    {"music_snow", 30, 60, true},         {"music_story", 30, 60, true},
};

TEST(GameSoundsTest, EveryClipIsMeasuredWithinItsBounds)
{
    for (const Expect& e : kClips) {
        SCOPED_TRACE(e.name);
        auto clip = GameSounds::Make(e.name);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->frequency(), 48000);
        const synth::Stats st = synth::Measure(*clip);
        EXPECT_LT(st.peakDb, -1.0f);
        EXPECT_GT(st.rmsDb, -45.0f);  // not silent
        EXPECT_GE(st.seconds, e.minSeconds - 1e-3f);
        EXPECT_LE(st.seconds, e.maxSeconds + 1e-3f);
        const std::vector<float>& d = clip->data();
        if (!e.loops) {
            // Faded ends: no click when the sound starts or stops.
            EXPECT_LT(std::abs(d.front()), 1e-3f);
            EXPECT_LT(std::abs(d.back()), 1e-3f);
        } else {
            // Round the loop the last sample leads into the first like any
            // neighbours do: no step at the seam.
            float largestStep = 0;
            for (size_t i = 1; i < d.size(); ++i) largestStep = std::max(largestStep, std::abs(d[i] - d[i - 1]));
            EXPECT_LE(std::abs(d.front() - d.back()), largestStep);
            EXPECT_LT(std::abs(d.front() - d.back()), 0.05f);
        }
    }
}

TEST(GameSoundsTest, SameNameSameSamples)
{
    for (const char* name : {"hiss", "icefall"}) {
        auto a = GameSounds::Make(name);
        auto b = GameSounds::Make(name);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->data(), b->data()) << name;
    }
    EXPECT_EQ(GameSounds::Make("no_such_sound"), nullptr);
}

// The hiss is band-passed noise: its spectrum sits between 3 and 8 kHz; the
// boom of the fireball's hit sits lower.
TEST(GameSoundsTest, SpectraSitWhereTheSoundsLive)
{
    const float hiss = synth::Measure(*GameSounds::Make("hiss"), true).centroidHz;
    EXPECT_GT(hiss, 3000);
    EXPECT_LT(hiss, 8000);
    EXPECT_LT(synth::Measure(*GameSounds::Make("fireball_hit"), true).centroidHz, hiss);
}

// The tick is one short click at the top of each second.
TEST(GameSoundsTest, TickIsOneShortClick)
{
    auto tick = GameSounds::Make("clock_ticking");
    const std::vector<float>& d = tick->data();
    double early = 0, late = 0;
    for (size_t i = 0; i < d.size(); ++i) (i < 48000 / 20 ? early : late) += d[i] * d[i];
    EXPECT_GT(early, 1000 * late);
}

// Scene files and sources name a generated clip like a file on disk.
TEST(GameSoundsTest, ClipsResolveByNameThroughTheRegistry)
{
    Engine engine;
    GameSounds::Register();
    AudioClip* coin = AudioClips::Load("coin");
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(coin->name, "coin");
    EXPECT_EQ(AudioClips::Load("coin"), coin);  // made once, then kept
    EXPECT_TRUE(AudioClips::HasGenerator("music_snow"));
}

// Clips made in the background by several threads at once are the very
// samples a clip made directly on one thread has.
TEST(GameSoundsTest, BackgroundMadeClipsAreTheDirectlyMadeOnes)
{
    const int workers = ClipWorkers::threadCount();
    const char* const names[] = {"icefall", "crate_break", "clock_ticking", "wolf_call", "sheep_death",
                                 "ambient_snow"};
    std::vector<std::vector<float>> direct;
    ClipWorkers::SetThreadCount(0);
    for (const char* name : names) {
        std::unique_ptr<AudioClip> clip = GameSounds::Make(name);
        if (!clip) clip = AnimalSounds::Make(name);
        if (!clip) clip = WorldSounds::Make(name);
        ASSERT_TRUE(clip) << name;
        direct.push_back(clip->data());
    }
    ClipWorkers::SetThreadCount(3);
    AudioClips::ForgetGenerated();
    {
        Engine engine;
        std::vector<AudioClip*> loaded;
        for (const char* name : names) loaded.push_back(AudioClips::Load(name));
        for (size_t i = 0; i < loaded.size(); ++i) {
            ASSERT_TRUE(loaded[i]) << names[i];
            EXPECT_TRUE(loaded[i]->data() == direct[i]) << names[i];
        }
    }
    ClipWorkers::SetThreadCount(workers);
}

}  // namespace
}  // namespace sq
