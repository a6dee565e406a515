#pragma once

#include <memory>
#include <string_view>

namespace sq {

class AudioClip;

// The animals' five generated sounds per species, made on first use under
// "<species>_call", "_step", "_attack", "_hit" and "_death" ("wolf_call",
// "arcticFox_step"): calls pitched by size (small high, large low), soft
// footstep thuds, and shorter, harsher hits and deaths.
class AnimalSounds {
public:
    // Registers every generator with AudioClips (once per process is enough).
    static void Register();
    // Makes the named clip now; null for a name this class does not make.
    static std::unique_ptr<AudioClip> Make(std::string_view name);
};

}  // namespace sq
