#pragma once

#include <memory>
#include <string_view>

namespace sq {

class AudioClip;

// The worlds' ambient loops, made on first use under their AudioClips names:
// "ambient_forest" (a breeze in the leaves, birds), "ambient_snow" (wind over
// the snow, now and then ice ringing) and "ambient_story" (a light breeze,
// birds, hens and a cowbell from the village). Each loops without a seam.
class WorldSounds {
public:
    // Registers the generators with AudioClips (once per process is enough).
    static void Register();
    // Makes the named clip now; null for a name this class does not make.
    static std::unique_ptr<AudioClip> Make(std::string_view name);
};

}  // namespace sq
