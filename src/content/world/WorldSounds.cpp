#include "content/world/WorldSounds.h"

#include <string>

#include "content/sound/Synth.h"
#include "content/world/WorldRandom.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioClips.h"

namespace sq {

namespace {

using namespace synth;

constexpr float kLoop = 16;  // seconds of every ambient loop

// Wind: overlapping swells of band-limited noise, long attacks and decays,
// wrapped round the loop so it never starts or stops.
void AddWind(Buffer& b, WorldRandom& r, float low, float high, float amp, int gusts)
{
    for (int i = 0; i < gusts; ++i) {
        const float length = r.Range(3.5f, 6.5f);
        AddNoise(b, {.start = r.Range(0, kLoop),
                     .length = length,
                     .amp = amp * r.Range(0.6f, 1.0f),
                     .low = low * r.Range(0.8f, 1.2f),
                     .high = high * r.Range(0.8f, 1.2f),
                     .resonance = 0.9f,
                     .env = {.attack = length * 0.45f, .hold = 0, .decay = length * 0.9f},
                     .seed = static_cast<uint32_t>(r.Next())});
    }
}

// A small bird: a few quick chirps gliding up, then a pause.
void AddBird(Buffer& b, WorldRandom& r, float at, float pitch, float amp)
{
    const int chirps = 2 + static_cast<int>(r.Value() * 4);
    for (int c = 0; c < chirps; ++c) {
        const float f = pitch * r.Range(0.9f, 1.15f);
        AddTone(b, {.start = at + static_cast<float>(c) * r.Range(0.09f, 0.14f),
                    .length = r.Range(0.05f, 0.09f),
                    .freq = f,
                    .freqEnd = f * r.Range(1.15f, 1.45f),
                    .amp = amp,
                    .env = {.attack = 0.008f, .decay = 0.07f}});
    }
}

// A breeze with `birds` birds singing in it between `low` and `high` Hz.
void AddMeadow(Buffer& b, WorldRandom& r, float windAmp, int gusts, int birds, float low, float high, float amp)
{
    AddWind(b, r, 150, 1200, windAmp, gusts);
    for (int i = 0; i < birds; ++i)
        AddBird(b, r, r.Range(0, kLoop), r.Range(low, high), amp);
}

AudioSamples Forest()
{
    Buffer b(kLoop, true);
    WorldRandom r(11);
    AddMeadow(b, r, 0.16f, 9, 9, 2600, 4200, 0.10f);
    return Finish(b, -9.0f);
}

AudioSamples Snow()
{
    Buffer b(kLoop, true);
    WorldRandom r(23);
    AddWind(b, r, 350, 900, 0.24f, 11);  // the howl: narrow and higher
    AddWind(b, r, 80, 400, 0.14f, 6);    // the rumble under it
    for (int i = 0; i < 3; ++i) {
        AddBell(b, {.start = r.Range(0, kLoop), .freq = r.Range(2200, 3400), .amp = 0.035f, .decay = 1.6f});
    }
    return Finish(b, -8.0f);
}

AudioSamples Story()
{
    Buffer b(kLoop, true);
    WorldRandom r(37);
    AddMeadow(b, r, 0.10f, 6, 6, 2200, 3600, 0.08f);
    // Hens: short nasal clucks in little runs.
    for (int run = 0; run < 4; ++run) {
        const float at = r.Range(0, kLoop);
        for (int c = 0; c < 3; ++c) {
            const float f = r.Range(480, 620);
            AddTone(b, {.start = at + static_cast<float>(c) * 0.16f,
                        .length = 0.07f,
                        .freq = f,
                        .freqEnd = f * 0.8f,
                        .amp = 0.06f,
                        .wave = Wave::Saw,
                        .env = {.attack = 0.004f, .decay = 0.06f}});
        }
    }
    // A cowbell from across the village.
    for (int i = 0; i < 4; ++i)
        AddBell(b, {.start = r.Range(0, kLoop), .freq = 540, .amp = 0.05f, .decay = 0.9f,
                    .ratios = {1.0f, 1.48f, 2.03f, 2.94f}});
    Filter(b, FilterKind::LowPass, 6000);
    return Finish(b, -9.0f);
}

struct Entry {
    const char* name;
    AudioSamples (*make)();
};

constexpr Entry kAmbients[] = {{"ambient_forest", Forest}, {"ambient_snow", Snow}, {"ambient_story", Story}};

}  // namespace

void WorldSounds::Register()
{
    for (const Entry& e : kAmbients)
        AudioClips::RegisterGenerator(e.name, e.make);
}

std::unique_ptr<AudioClip> WorldSounds::Make(std::string_view name)
{
    for (const Entry& e : kAmbients) {
        if (name == e.name) return AudioClip::Create(e.name, e.make());
    }
    return nullptr;
}

}  // namespace sq
