#pragma once

#include <memory>
#include <string_view>

namespace sq {

class AudioClip;

// The snake's, the effects' and the level's generated sounds and the three
// world loops, made on first use under their AudioClips names ("hiss",
// "bite", "fireball_charge", "fireball_hit", "icefall", "coin",
// "crate_break", "level_accomplished", "clock_ticking", "music_forest",
// "music_snow", "music_story").
class GameSounds {
public:
    // Registers every generator with AudioClips (once per process is enough).
    static void Register();
    // Makes the named clip now; null for a name this class does not make.
    static std::unique_ptr<AudioClip> Make(std::string_view name);
};

}  // namespace sq
