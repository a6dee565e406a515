#include "content/animals/AnimalSounds.h"

#include <algorithm>
#include <array>
#include <string>

#include "content/sound/Synth.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioClips.h"

namespace sq {

using namespace synth;

namespace {

// How an animal's voice is made: a squeak, a bleat, a grunt, a howl, a bark or
// a bellow, each a pitched voice shaped by a formant band over some breath.
enum class Voice { Squeak, Bleat, Grunt, Howl, Bark, Bellow, Neigh };

struct Species {
    const char* name;  // as the clip names spell it
    Voice voice;
    float pitch;    // Hz of the call's fundamental: small animals high, large ones low
    float formant;  // Hz of the mouth's resonance
    float size;     // 0 (a hare) .. 1 (a yak): footsteps and body of the voice
    uint32_t seed;
};

constexpr std::array<Species, 15> kSpecies = {{
    {"rabbit", Voice::Squeak, 1400, 3200, 0.05f, 101},
    {"deer", Voice::Neigh, 520, 1800, 0.45f, 102},
    {"fox", Voice::Bark, 620, 1900, 0.15f, 103},
    {"boar", Voice::Grunt, 110, 700, 0.6f, 104},
    {"wolf", Voice::Howl, 380, 1200, 0.45f, 105},
    {"hare", Voice::Squeak, 1250, 3000, 0.06f, 106},
    {"reindeer", Voice::Grunt, 150, 800, 0.6f, 107},
    {"arcticFox", Voice::Bark, 680, 2100, 0.14f, 108},
    {"snowWolf", Voice::Howl, 340, 1100, 0.5f, 109},
    {"yak", Voice::Bellow, 85, 450, 0.95f, 110},
    {"sheep", Voice::Bleat, 300, 1400, 0.4f, 111},
    {"pig", Voice::Grunt, 160, 900, 0.5f, 112},
    {"goat", Voice::Bleat, 380, 1600, 0.35f, 113},
    {"horse", Voice::Neigh, 420, 1500, 0.85f, 114},
    {"cow", Voice::Bellow, 105, 520, 0.9f, 115},
}};

constexpr std::array<const char*, 5> kKinds = {"call", "step", "attack", "hit", "death"};

// The species' voice for `length` seconds, gliding from pitch*from to pitch*to.
void AddVoice(Buffer& b, const Species& s, float start, float length, float from, float to, float amp)
{
    Tone t{.start = start, .length = length, .freq = s.pitch * from, .freqEnd = s.pitch * to, .amp = amp,
           .wave = Wave::Saw, .env = {.attack = 0.02f, .hold = length * 0.4f, .decay = length * 0.6f}};
    switch (s.voice) {
        case Voice::Squeak:
            t.wave = Wave::Sine;
            t.env = {.attack = 0.004f, .hold = length * 0.2f, .decay = length * 0.7f};
            break;
        case Voice::Bleat:
            t.vibratoHz = 7;
            t.vibratoDepth = 0.8f;
            break;
        case Voice::Grunt:
            t.wave = Wave::Square;
            t.vibratoHz = 24;
            t.vibratoDepth = 1.5f;
            break;
        case Voice::Howl:
            t.wave = Wave::Triangle;
            t.env = {.attack = length * 0.25f, .hold = length * 0.35f, .decay = length * 0.4f};
            t.vibratoHz = 5;
            t.vibratoDepth = 0.3f;
            break;
        case Voice::Bark:
            t.env = {.attack = 0.003f, .hold = 0.02f, .decay = length * 0.8f};
            break;
        case Voice::Bellow:
            t.env = {.attack = length * 0.15f, .hold = length * 0.5f, .decay = length * 0.35f};
            t.vibratoHz = 4;
            t.vibratoDepth = 0.2f;
            break;
        case Voice::Neigh:
            t.vibratoHz = 11;
            t.vibratoDepth = 1.2f;
            break;
    }
    AddTone(b, t);
    // Breath through the mouth: a little noise around the formant.
    AddNoise(b, {.start = start, .length = length, .amp = amp * 0.25f, .low = s.formant * 0.6f,
                 .high = s.formant * 1.6f, .resonance = 1.2f, .env = t.env, .seed = s.seed});
}

float CallLength(const Species& s)
{
    switch (s.voice) {
        case Voice::Squeak: return 0.18f;
        case Voice::Bark: return 0.22f;
        case Voice::Howl: return 1.3f;
        case Voice::Bellow: return 1.1f;
        case Voice::Neigh: return 0.9f;
        default: return 0.6f;
    }
}

AudioSamples Call(const Species& s)
{
    const float length = CallLength(s);
    Buffer b(length + 0.05f);
    if (s.voice == Voice::Howl) {
        AddVoice(b, s, 0, length, 0.8f, 1.3f, 0.8f);
    } else if (s.voice == Voice::Bark) {
        AddVoice(b, s, 0, length * 0.45f, 1.1f, 0.8f, 0.9f);
        AddVoice(b, s, length * 0.5f, length * 0.45f, 1.1f, 0.75f, 0.8f);
    } else {
        AddVoice(b, s, 0, length, 1.0f, 0.9f, 0.8f);
    }
    Filter(b, FilterKind::LowPass, s.formant * 2.5f);
    return Finish(b, -2.0f, 0.01f);
}

// A soft thud of the foot on the ground, deeper and longer for big animals.
AudioSamples Step(const Species& s)
{
    const float length = 0.07f + 0.1f * s.size;
    Buffer b(length + 0.02f);
    AddTone(b, {.start = 0, .length = length, .freq = 160 - 90 * s.size, .freqEnd = 50, .amp = 0.7f,
                .env = {.attack = 0.002f, .hold = 0.005f, .decay = length * 0.8f}});
    AddNoise(b, {.start = 0, .length = length * 0.7f, .amp = 0.5f, .low = 80, .high = 900 - 500 * s.size,
                 .env = {.attack = 0.001f, .hold = 0.003f, .decay = length * 0.5f}, .seed = s.seed + 1000});
    return Finish(b, -6.0f, 0.004f);
}

// The bite, butt or charge: a harsh, raised burst of the voice and a snap.
AudioSamples Attack(const Species& s)
{
    const float length = 0.3f;
    Buffer b(length + 0.03f);
    AddVoice(b, s, 0, length, 1.25f, 1.0f, 0.9f);
    AddNoise(b, {.start = 0.08f, .length = 0.08f, .amp = 0.8f, .low = 1500, .high = 6000, .resonance = 1.1f,
                 .env = {.attack = 0.001f, .hold = 0.005f, .decay = 0.05f}, .seed = s.seed + 2000});
    Filter(b, FilterKind::LowPass, s.formant * 4);
    return Finish(b, -1.5f, 0.004f);
}

// A short yelp, pitched up and falling.
AudioSamples Hit(const Species& s)
{
    const float length = 0.16f + 0.08f * s.size;
    Buffer b(length + 0.02f);
    AddVoice(b, s, 0, length, 1.6f, 1.1f, 1.0f);
    AddNoise(b, {.start = 0, .length = 0.05f, .amp = 0.6f, .low = 200, .high = 3000,
                 .env = {.attack = 0.001f, .hold = 0.002f, .decay = 0.04f}, .seed = s.seed + 3000});
    Filter(b, FilterKind::LowPass, s.formant * 4);
    return Finish(b, -1.5f, 0.004f);
}

// The last cry: the voice falling away, harsher and shorter than the call.
AudioSamples Death(const Species& s)
{
    const float length = 0.45f + 0.35f * s.size;
    Buffer b(length + 0.05f);
    AddVoice(b, s, 0, length, 1.3f, 0.55f, 1.0f);
    AddNoise(b, {.start = length * 0.6f, .length = length * 0.4f, .amp = 0.3f, .low = 60, .high = 500,
                 .env = {.attack = 0.01f, .hold = 0.0f, .decay = length * 0.4f}, .seed = s.seed + 4000});
    Filter(b, FilterKind::LowPass, s.formant * 3);
    return Finish(b, -1.5f, 0.01f);
}

// Kinds outside kKinds make no samples.
AudioSamples MakeKind(const Species& s, std::string_view kind)
{
    if (kind == "call") return Call(s);
    if (kind == "step") return Step(s);
    if (kind == "attack") return Attack(s);
    if (kind == "hit") return Hit(s);
    if (kind == "death") return Death(s);
    return {};
}

}  // namespace

void AnimalSounds::Register()
{
    for (const Species& s : kSpecies) {
        for (const char* kind : kKinds) {
            AudioClips::RegisterGenerator(std::string(s.name) + "_" + kind,
                                          [&s, kind] { return MakeKind(s, kind); });
        }
    }
}

std::unique_ptr<AudioClip> AnimalSounds::Make(std::string_view name)
{
    const size_t cut = name.rfind('_');
    if (cut == std::string_view::npos) return nullptr;
    const std::string_view kind = name.substr(cut + 1);
    if (std::find(kKinds.begin(), kKinds.end(), kind) == kKinds.end()) return nullptr;
    for (const Species& s : kSpecies) {
        if (name.substr(0, cut) == s.name) return AudioClip::Create(std::string(name), MakeKind(s, kind));
    }
    return nullptr;
}

}  // namespace sq
