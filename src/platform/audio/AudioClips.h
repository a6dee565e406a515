#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace sq {

class AudioClip;

// The engine's clips by name. Clips loaded from assets/audio/NAME.wav are
// read once and kept for the life of the engine; generated clips are added
// under their own name so a scene field can name them the same way.
class AudioClips {
public:
    // Makes a clip on demand; it is named after its registration by Load.
    using Generator = std::function<std::unique_ptr<AudioClip>()>;

    // The clip of that name: one added before, else one made by the
    // generator of that name, else assets/audio/<name>.wav.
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
    // same name replaces the generator; clips already made stay.
    static void RegisterGenerator(std::string name, Generator make);
    static bool HasGenerator(std::string_view name);
    // An already loaded or added clip, without touching the disk.
    static AudioClip* Find(std::string_view name);
};

}  // namespace sq
