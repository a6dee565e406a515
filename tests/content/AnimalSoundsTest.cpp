/*
 * Generates animal clips by name and judges them by measurement instead of by exact samples.
 * AnimalSounds::Make takes a species and a kind joined by an underscore, and synth::Measure
 * reduces the clip to length, peak and loudness, plus a spectral centroid for the pitch test.
 */
#include "content/animals/AnimalSounds.h"

#include <gtest/gtest.h>

#include <string>

#include "content/sound/Synth.h"
#include "platform/audio/AudioClip.h"

namespace sq {
namespace {

const char* const kSpecies[] = {"rabbit", "deer",  "fox",   "boar",  "wolf", "hare",  "reindeer", "arcticFox",
                                "snowWolf", "yak", "sheep", "pig", "goat", "horse", "cow"};

// Every species has its five clips: short, under -1 dBFS, never silent, and a
// footstep is a short thud.
TEST(AnimalSoundsTest, EverySpeciesHasFiveAudibleClipsUnderFullScale)
{
    for (const char* species : kSpecies) {
        for (const char* kind : {"call", "step", "attack", "hit", "death"}) {
            const std::string name = std::string(species) + "_" + kind;
            SCOPED_TRACE(name);
            auto clip = AnimalSounds::Make(name);
            // Stops the test at the first missing clip, because Measure dereferences it next.
            ASSERT_NE(clip, nullptr);
            const synth::Stats stats = synth::Measure(*clip);
            EXPECT_GT(stats.seconds, 0.05f);
            EXPECT_LT(stats.seconds, 1.5f);
            EXPECT_LT(stats.peakDb, -1.0f);
            EXPECT_GT(stats.rmsDb, -40.0f);
            if (std::string(kind) == "step") {
                EXPECT_LT(stats.seconds, 0.25f);
            }
        }
    }
    // Each half of the name is checked on its own: an unknown species with a known kind, then the
    // reverse.
    EXPECT_EQ(AnimalSounds::Make("dragon_call"), nullptr);
    EXPECT_EQ(AnimalSounds::Make("wolf_purr"), nullptr);
}

// Small animals call high, big ones low.
TEST(AnimalSoundsTest, CallsArePitchedBySize)
{
    // The temporary clip lives until the end of the statement, long enough to copy the centroid
    // out.
    const float rabbit = synth::Measure(*AnimalSounds::Make("rabbit_call"), true).centroidHz;
    const float wolf = synth::Measure(*AnimalSounds::Make("wolf_call"), true).centroidHz;
    const float yak = synth::Measure(*AnimalSounds::Make("yak_call"), true).centroidHz;
    EXPECT_GT(rabbit, wolf);
    EXPECT_GT(wolf, yak);
}

}  // namespace
}  // namespace sq
