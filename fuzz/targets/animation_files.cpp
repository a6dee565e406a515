// Animator controller and clip files. The first byte picks the kind. Either
// the parser gives a usable asset or an error that says why; never both.
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "platform/animation/AnimationClip.h"
#include "platform/animation/AnimationFiles.h"
#include "platform/animation/AnimatorController.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace sq;
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string error;
    if (data[0] % 2 == 0) {
        auto clip = AnimationFiles::ParseClip(text, "Fuzz", &error);
        if (!clip && error.empty()) std::abort();
    } else {
        // A controller may name clips it does not carry; they resolve to none,
        // as a missing clip file would.
        const AnimationFiles::ClipSource noClips = [](const std::string&) {
            return std::shared_ptr<const AnimationClip>();
        };
        auto controller = AnimationFiles::ParseController(text, "Fuzz", noClips, &error);
        if (!controller && error.empty()) std::abort();
    }
    return 0;
}
