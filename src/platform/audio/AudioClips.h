#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioSamples.h"

namespace sq {

class AudioClip;

// The engine's clips by name. Clips loaded from assets/audio/NAME.wav are
// read once and kept for the life of the engine; generated clips are added
// under their own name so a scene field can name them the same way.
class AudioClips {
public:
    // Makes a clip's samples on demand, on any thread: a pure function that
    // touches nothing but its own numbers, so it gives the same samples
    // wherever and whenever it runs.
    using Generator = std::function<AudioSamples()>;

    // The clip of that name: one added before, else one made by the
    // generator of that name, else assets/audio/<name>.wav. A generated clip
    // is made once per process, by a worker in the background from the
    // first Load on; reading its samples before then waits for them (or
    // makes them on the spot).
    // Null, with an error logged, when the name is not a plain asset name or
    // the file is missing or damaged (the failure is remembered, so a broken
    // file logs once, not once per play).
    static AudioClip* Load(std::string_view name);
    // Keeps a clip under its name, replacing (and so destroying) a clip of the
    // same name: references to the old one read empty afterwards. Passes a
    // null through, so a failed AudioClip::Create can go straight in.
    static AudioClip* Add(std::unique_ptr<AudioClip> clip);
    // Lets Load make the clip `name` when first asked for it (generated
    // sounds), for every engine of the process. A later registration of the
    // same name replaces the generator; clips already loaded stay.
    static void RegisterGenerator(std::string name, Generator make);
    // Lets go of the process's generated samples that no clip holds, so the
    // next Load makes them again.
    static void ForgetGenerated();
    static bool HasGenerator(std::string_view name);
    // The names of every registered generator, in name order.
    static std::vector<std::string> GeneratorNames();
    // An already loaded or added clip, without touching the disk.
    static AudioClip* Find(std::string_view name);
};

}  // namespace sq
