/*
 * Synthesises the game's sound effects and music loops from code, with no recorded audio. Each
 * sound is a function that sizes a Buffer, queues tones, bells, plucks or noise bursts into it and
 * hands it to Finish, which returns the samples. Where a Filter call appears it comes after the
 * last voice and before Finish, because it works on what has been added so far and changes the
 * level that Finish then normalises. One table pairs names with these functions, and both entry
 * points walk it. Noise seeds are fixed by the recipes, so a sound comes out the same each time it
 * is made.
 */
#include "content/sound/GameSounds.h"

#include <array>
#include <string>

#include "content/sound/Synth.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioClips.h"

namespace sq {

using namespace synth;

namespace {

// Band-passed noise, 3 to 8 kHz, swelling and dying away.
AudioSamples Hiss()
{
    // The buffer is exactly as long as the main layer. Its attack and hold end at 0.4 s, leaving
    // 0.45 s of a 0.5 s decay, so the hiss has almost died by the time the clip ends.
    Buffer b(0.85f);
    AddNoise(b, {.start = 0, .length = 0.85f, .amp = 1, .low = 3000, .high = 8000, .resonance = 0.9f,
                 .env = {.attack = 0.32f, .hold = 0.08f, .decay = 0.5f}, .seed = 11});
    // A second, slightly darker layer keeps the hiss from sounding like static.
    AddNoise(b, {.start = 0.05f, .length = 0.75f, .amp = 0.5f, .low = 3500, .high = 5500, .resonance = 1.4f,
                 .env = {.attack = 0.25f, .hold = 0.05f, .decay = 0.45f}, .seed = 12});
    // The 10 ms fade is longer than Finish's default of 5 ms, and -3 dB leaves this clip quieter
    // at its peak than those using the default -1.5 dB.
    return Finish(b, -3.0f, 0.01f);
}

// A low thump and a snap of filtered noise.
AudioSamples Bite()
{
    Buffer b(0.22f);
    // The glide is exponential, so the thump is at about 82 Hz halfway through (the square root of
    // 150 * 45), not at the arithmetic middle.
    AddTone(b, {.start = 0, .length = 0.2f, .freq = 150, .freqEnd = 45, .amp = 1,
                .env = {.attack = 0.002f, .hold = 0.01f, .decay = 0.15f}});
    // The snap enters 12 ms after the thump, once the 2 ms attack of the tone is over, so the two
    // onsets do not coincide.
    AddNoise(b, {.start = 0.012f, .length = 0.06f, .amp = 0.9f, .low = 1800, .high = 6000, .resonance = 1.2f,
                 .env = {.attack = 0.001f, .hold = 0.004f, .decay = 0.04f}, .seed = 21});
    return Finish(b);
}

// A rising roar: noise whose low-pass opens while a buzzing tone sweeps up.
AudioSamples FireballCharge()
{
    const float length = 1.0f;
    Buffer b(length);
    // Attack plus hold equals the length and decay is 0, so the level climbs for 0.7 s and then
    // stays full to the end. The low-pass corner moves by equal ratios: about 1255 Hz at half
    // time.
    AddNoise(b, {.start = 0, .length = length, .amp = 1, .low = 120, .high = 350, .highEnd = 4500,
                 .resonance = 1.1f, .env = {.attack = 0.7f, .hold = 0.3f, .decay = 0}, .seed = 31});
    AddTone(b, {.start = 0, .length = length, .freq = 70, .freqEnd = 320, .amp = 0.25f, .wave = Wave::Saw,
                .env = {.attack = 0.8f, .hold = 0.2f, .decay = 0}, .vibratoHz = 9, .vibratoDepth = 0.4f});
    // Applied to the sum, this softens the upper harmonics of the saw as well as the top of the
    // noise.
    Filter(b, FilterKind::LowPass, 5000);
    return Finish(b, -1.5f, 0.02f);
}

// A noise burst over a low boom.
AudioSamples FireballHit()
{
    Buffer b(0.5f);
    AddTone(b, {.start = 0, .length = 0.5f, .freq = 80, .freqEnd = 32, .amp = 1,
                .env = {.attack = 0.003f, .hold = 0.03f, .decay = 0.4f}});
    // The sweep runs opposite to the charge sound: the low-pass closes from 5000 to 500 Hz,
    // passing about 1580 Hz at the middle of the burst, so the blast turns dull as it fades.
    AddNoise(b, {.start = 0, .length = 0.45f, .amp = 0.9f, .low = 60, .high = 5000, .highEnd = 500,
                 .env = {.attack = 0.002f, .hold = 0.02f, .decay = 0.35f}, .seed = 41});
    return Finish(b);
}

// Glassy inharmonic bells over a crunch of ice.
AudioSamples Icefall()
{
    // The last bell starts at 0.35 s and its lowest partial lasts 1.08 s, which runs past 1.3 s.
    // The surplus is dropped by the non-looping buffer, at a point where that partial is already
    // more than 60 dB down.
    Buffer b(1.3f);
    const std::vector<float> glass = {1.0f, 2.32f, 4.25f, 6.63f, 9.38f};
    const std::array<float, 5> at = {0.0f, 0.07f, 0.16f, 0.22f, 0.35f};
    const std::array<float, 5> pitch = {2093, 2637, 1760, 3136, 2349};
    for (size_t i = 0; i < at.size(); ++i) {
        // Later bells are quieter: the amplitudes run 0.35, 0.31, 0.27, 0.23, 0.19. Adding more
        // entries to the arrays continues this line, which would reach zero and turn negative
        // after the ninth.
        AddBell(b, {.start = at[i], .freq = pitch[i], .amp = 0.35f - 0.04f * static_cast<float>(i),
                    .decay = 0.9f, .ratios = glass});
    }
    for (int i = 0; i < 6; ++i) {
        // Bursts start 45 ms apart and last 90 ms, so neighbours overlap. The seed changes with i,
        // otherwise the overlapping bursts would be copies of the same noise.
        AddNoise(b, {.start = 0.02f + 0.045f * static_cast<float>(i), .length = 0.09f, .amp = 0.5f,
                     .low = 2500, .high = 9000, .env = {.attack = 0.001f, .hold = 0, .decay = 0.06f},
                     .seed = static_cast<uint32_t>(51 + i)});
    }
    return Finish(b, -1.5f, 0.01f);
}

// Two bright bell tones a fifth apart.
AudioSamples Coin()
{
    Buffer b(0.6f);
    const std::vector<float> bright = {1.0f, 2.0f, 3.01f, 4.2f};
    // Notes 88 and 95 are seven semitones apart, about 1319 and 1976 Hz. The second starts while
    // the first still rings, so they sound together for most of the clip.
    AddBell(b, {.start = 0, .freq = Midi(88), .amp = 0.5f, .decay = 0.35f, .ratios = bright});
    AddBell(b, {.start = 0.08f, .freq = Midi(95), .amp = 0.55f, .decay = 0.5f, .ratios = bright});
    return Finish(b);
}

// Wood knocks (short resonant bursts) and splinters.
AudioSamples CrateBreak()
{
    Buffer b(0.6f);
    const std::array<float, 4> knock = {220, 340, 510, 290};
    for (size_t i = 0; i < knock.size(); ++i) {
        // The last knock is set apart from the others: the starts are 0, 0.05, 0.10 and 0.25 s.
        const float start = 0.05f * static_cast<float>(i) + (i == 3 ? 0.1f : 0.0f);
        // The two corners sit close around the knock's pitch, for example 176 to 275 Hz for 220,
        // and the high resonance makes both ring there. That gives the noise a pitch.
        AddNoise(b, {.start = start, .length = 0.12f, .amp = 1, .low = knock[i] * 0.8f, .high = knock[i] * 1.25f,
                     .resonance = 6, .env = {.attack = 0.001f, .hold = 0, .decay = 0.08f},
                     .seed = static_cast<uint32_t>(61 + i)});
    }
    for (int i = 0; i < 9; ++i) {
        AddNoise(b, {.start = 0.03f + 0.04f * static_cast<float>(i), .length = 0.04f, .amp = 0.35f, .low = 2500,
                     .high = 7000, .env = {.attack = 0.0005f, .hold = 0, .decay = 0.025f},
                     .seed = static_cast<uint32_t>(71 + i)});
    }
    return Finish(b);
}

// A major arpeggio fanfare ending on the held chord, two seconds.
AudioSamples LevelAccomplished()
{
    Buffer b(2.0f);
    const std::array<float, 4> notes = {72, 76, 79, 84};  // C5 E5 G5 C6
    for (size_t i = 0; i < notes.size(); ++i) {
        const float start = 0.14f * static_cast<float>(i);
        // The last note starts at 0.42 s and is held to 1.87 s, inside the two-second buffer. The
        // same test on the index gives vibrato to that note alone.
        const float length = i + 1 == notes.size() ? 1.45f : 0.3f;
        // Two saws 0.07 semitone apart drift in and out of phase, about twice a second at C5,
        // which thickens the note.
        for (float detune : {0.0f, 0.07f}) {
            AddTone(b, {.start = start, .length = length, .freq = Midi(notes[i] + detune), .amp = 0.25f,
                        .wave = Wave::Saw, .env = {.attack = 0.015f, .hold = 0.05f, .decay = length * 1.6f},
                        .vibratoHz = 5.5f, .vibratoDepth = i + 1 == notes.size() ? 0.12f : 0.0f});
        }
    }
    // The chord and the bell below start at 0.42 s, together with the final note (3 * 0.14). If
    // the spacing or number of notes changes, these starts must follow. The chord ends at 1.97 s,
    // just before the buffer does.
    for (float n : {60.0f, 64.0f, 67.0f}) {
        AddTone(b, {.start = 0.42f, .length = 1.55f, .freq = Midi(n), .amp = 0.18f, .wave = Wave::Triangle,
                    .env = {.attack = 0.03f, .hold = 0.4f, .decay = 1.5f}});
    }
    AddBell(b, {.start = 0.42f, .freq = Midi(96), .amp = 0.12f, .decay = 1.2f});
    Filter(b, FilterKind::LowPass, 4200);
    return Finish(b, -1.5f, 0.02f);
}

// One dry click a second: the clip is one second long and loops.
AudioSamples ClockTicking()
{
    // This buffer does not wrap, and needs no wrapping: both voices are over by 0.035 s, so the
    // repeat point lies in silence. The length sets the tick rate.
    Buffer b(1.0f);
    // Starting at 5 ms keeps the click's sharp onset clear of the 2 ms fade-in that Finish applies
    // below.
    AddNoise(b, {.start = 0.005f, .length = 0.012f, .amp = 1, .low = 2500, .high = 9000,
                 .env = {.attack = 0.0003f, .hold = 0, .decay = 0.008f}, .seed = 81});
    AddTone(b, {.start = 0.005f, .length = 0.03f, .freq = 1900, .amp = 0.4f,
                .env = {.attack = 0.0005f, .hold = 0, .decay = 0.02f}});
    return Finish(b, -3.0f, 0.002f);
}

// ---- music: calm seamless loops, 32 s (16 bars of 4 beats at 120 bpm) ----

constexpr float kBeat = 0.5f;
// A bar lasts 2 s, so the loop is 32 s, or 1,536,000 samples.
constexpr float kBar = 4 * kBeat;
constexpr int kBars = 16;
constexpr float kLoop = kBar * kBars;

// Chord roots per bar (MIDI), four bars repeated, and their thirds' offsets.
struct Progression {
    // Both arrays are indexed by bar % 4, so entry k of one belongs to entry k of the other.
    std::array<float, 4> root;
    std::array<float, 4> third;  // 3 minor, 4 major
};

// Lays one sustained triad per bar, with the fifth fixed at 7 semitones; root 50 with third 4
// gives 50, 54, 57. Each chord lasts 0.6 s beyond its bar and fades under the 0.5 s attack of the
// next. The last one runs from 30 to 32.6 s, so the buffer must loop for its tail to meet the
// first chord. Despite its name, `octave` is counted in semitones: 12 is one octave up.
void AddPad(Buffer& b, const Progression& p, float amp, Wave wave, float octave)
{
    for (int bar = 0; bar < kBars; ++bar) {
        const size_t k = static_cast<size_t>(bar % 4);
        const float chord[] = {p.root[k], p.root[k] + p.third[k], p.root[k] + 7};
        for (float n : chord) {
            AddTone(b, {.start = bar * kBar, .length = kBar + 0.6f, .freq = Midi(n + octave), .amp = amp,
                        .wave = wave, .env = {.attack = 0.5f, .hold = 1.1f, .decay = 2.5f}, .vibratoHz = 0.3f,
                        .vibratoDepth = 0.05f});
        }
    }
}

// A woodwind-like line: a sine with a touch of its second and third
// harmonics, breathy onset and a slow vibrato.
void AddFlute(Buffer& b, float start, float length, float note, float amp)
{
    // The partials share one envelope and one vibrato. As vibrato depth is in semitones, they bend
    // by the same ratio and stay in tune with each other.
    const float f = Midi(note);
    const Envelope env{.attack = 0.08f, .hold = length * 0.6f, .decay = length * 1.5f};
    AddTone(b, {.start = start, .length = length, .freq = f, .amp = amp, .env = env, .vibratoHz = 5,
                .vibratoDepth = 0.15f});
    AddTone(b, {.start = start, .length = length, .freq = f * 2, .amp = amp * 0.18f, .env = env, .vibratoHz = 5,
                .vibratoDepth = 0.15f});
    AddTone(b, {.start = start, .length = length, .freq = f * 3, .amp = amp * 0.06f, .env = env, .vibratoHz = 5,
                .vibratoDepth = 0.15f});
    // The breath covers only the first 0.12 s, in a band from the note to two octaves above it.
    // Its seed comes from start and pitch: a note 74 at 0 s uses 74, a note 76 at 1 s uses 176.
    AddNoise(b, {.start = start, .length = 0.12f, .amp = amp * 0.15f, .low = f, .high = f * 4,
                 .env = {.attack = 0.03f, .hold = 0, .decay = 0.1f},
                 .seed = static_cast<uint32_t>(start * 100 + note)});
}

// A melody as (beat, beats long, note) triples over the sixteen bars.
struct Note {
    // Beats count from the start of the loop, not from the bar.
    float beat;
    float beats;
    float note;
};

AudioSamples MusicForest()
{
    Buffer b(kLoop, true);
    const Progression p{{50, 55, 47, 52}, {4, 4, 3, 3}};  // D G Bm Em
    AddPad(b, p, 0.05f, Wave::Triangle, 12);
    for (int bar = 0; bar < kBars; ++bar) {
        const float root = p.root[static_cast<size_t>(bar % 4)];
        // The bass sits an octave under the chord root and stops after 1.8 s, before the next
        // bar's note.
        AddTone(b, {.start = bar * kBar, .length = kBar * 0.9f, .freq = Midi(root - 12), .amp = 0.12f,
                    .env = {.attack = 0.02f, .hold = 0.2f, .decay = 1.6f}});
    }
    // The notes follow one another without gaps and the last ends at beat 64, exactly the loop's
    // length.
    const Note tune[] = {{0, 2, 74},  {2, 1, 76},  {3, 1, 78},  {4, 3, 79},  {7, 1, 78},  {8, 2, 78},
                         {10, 2, 74}, {12, 3, 76}, {15, 1, 74}, {16, 2, 74}, {18, 1, 76}, {19, 1, 78},
                         {20, 2, 83}, {22, 2, 81}, {24, 4, 78}, {28, 4, 76}, {32, 2, 81}, {34, 2, 79},
                         {36, 2, 78}, {38, 2, 79}, {40, 3, 81}, {43, 1, 78}, {44, 4, 78}, {48, 2, 79},
                         {50, 2, 78}, {52, 2, 76}, {54, 2, 74}, {56, 3, 76}, {59, 1, 73}, {60, 4, 74}};
    for (const Note& n : tune) AddFlute(b, n.beat * kBeat, n.beats * kBeat, n.note, 0.2f);
    Filter(b, FilterKind::LowPass, 6000);
    return Finish(b, -3.0f);
}

AudioSamples MusicSnow()
{
    Buffer b(kLoop, true);
    const Progression p{{57, 53, 48, 55}, {3, 4, 4, 4}};  // Am F C G
    AddPad(b, p, 0.06f, Wave::Sine, 0);
    AddPad(b, p, 0.025f, Wave::Triangle, 12);
    const std::vector<float> soft = {1.0f, 2.0f, 3.0f, 4.07f};
    for (int bar = 0; bar < kBars; ++bar) {
        const size_t k = static_cast<size_t>(bar % 4);
        // These are the chord tones two octaves up, then the root three octaves up; for the first
        // chord 81, 84, 88 and 93.
        const float arp[] = {p.root[k] + 24, p.root[k] + p.third[k] + 24, p.root[k] + 31, p.root[k] + 36};
        for (int i = 0; i < 4; ++i) {
            // Bar 0 drops i = 2, bar 1 drops i = 1, bar 2 drops 0 and 3. This cycle of three bars
            // runs against four-bar chords, so the same chord does not get the same gaps each time
            // round.
            if ((bar + i) % 3 == 2) continue;  // gaps keep the bells sparse, like falling snow
            AddBell(b, {.start = bar * kBar + static_cast<float>(i) * kBeat + (i % 2) * 0.12f,
                        .freq = Midi(arp[i]), .amp = 0.12f, .decay = 2.2f, .ratios = soft});
        }
    }
    Filter(b, FilterKind::LowPass, 7000);
    return Finish(b, -3.0f);
}

AudioSamples MusicStory()
{
    Buffer b(kLoop, true);
    const Progression p{{55, 60, 52, 62}, {4, 4, 3, 4}};  // G C Em D
    // Nine plucks a bar each take the next number, 100 to 243 over the loop, so repeated notes do
    // not start from identical noise.
    uint32_t seed = 100;
    for (int bar = 0; bar < kBars; ++bar) {
        const size_t k = static_cast<size_t>(bar % 4);
        const float root = p.root[k];
        AddPluck(b, {.start = bar * kBar, .freq = Midi(root - 12), .amp = 0.5f, .length = kBar + 0.5f,
                     .brightness = 0.3f, .sustain = 0.997f, .seed = seed++});
        // Semitones above the root, one per half beat; with a major third they are 0, 7, 12, 16,
        // 7, 12, 16, 19. Each pluck lasts 1.2 s against 0.25 s steps, so several ring at once.
        const float pattern[] = {0, 7, 12, p.third[k] + 12, 7, 12, p.third[k] + 12, 19};
        for (int i = 0; i < 8; ++i) {
            AddPluck(b, {.start = bar * kBar + static_cast<float>(i) * kBeat / 2, .freq = Midi(root + pattern[i]),
                         .amp = 0.28f, .length = 1.2f, .brightness = 0.6f, .sustain = 0.994f, .seed = seed++});
        }
    }
    Filter(b, FilterKind::LowPass, 5500);
    return Finish(b, -3.0f);
}

struct Entry {
    const char* name;
    AudioSamples (*make)();
};

// A new sound needs its function and a row here. The names are literals, so the pointers stay
// valid for the life of the program.
constexpr Entry kSounds[] = {
    {"hiss", Hiss},
    {"bite", Bite},
    {"fireball_charge", FireballCharge},
    {"fireball_hit", FireballHit},
    {"icefall", Icefall},
    {"coin", Coin},
    {"crate_break", CrateBreak},
    {"level_accomplished", LevelAccomplished},
    {"clock_ticking", ClockTicking},
    {"music_forest", MusicForest},
    {"music_snow", MusicSnow},
    {"music_story", MusicStory},
};

}  // namespace

void GameSounds::Register()
{
    // Passes the function itself, without calling it in this loop.
    for (const Entry& e : kSounds) AudioClips::RegisterGenerator(e.name, e.make);
}

// Looks the name up by exact, case-sensitive match and synthesises on every call. Nothing is kept
// here, so asking twice for a music loop renders its 32 seconds twice.
std::unique_ptr<AudioClip> GameSounds::Make(std::string_view name)
{
    for (const Entry& e : kSounds) {
        if (name == e.name) return AudioClip::Create(e.name, e.make());
    }
    return nullptr;
}

}  // namespace sq
