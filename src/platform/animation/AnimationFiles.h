#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace sq {

class AnimationClip;
class AnimatorController;

// The JSON forms of controllers (assets/animators/*.controller) and clips
// (assets/animations/*.clip); the layout is described at the top of
// AnimationFiles.cpp and shown by the files in assets/.
//
// Text that is not a JSON object gives null and `error`. Inside a file, an
// item that is wrong (a transition to a missing state, a key that is not a
// number, an unknown member) is logged with its place and left out; the rest
// is kept, so one typo does not freeze a character.
class AnimationFiles {
public:
    // Clips a controller names but does not carry inline.
    using ClipSource = std::function<std::shared_ptr<const AnimationClip>(const std::string& name)>;

    static std::shared_ptr<AnimationClip> ParseClip(std::string_view text, const std::string& name,
                                                    std::string* error);
    static std::shared_ptr<AnimatorController> ParseController(std::string_view text, const std::string& name,
                                                               const ClipSource& clips, std::string* error);

    // True for names that may be turned into a path under assets/: letters,
    // digits, '_', '-', '.', and '/' between folders; no "..", no leading '/'.
    static bool IsAssetName(std::string_view name);
};

}  // namespace sq
