#pragma once

#include <cstdint>
#include <string_view>

namespace sq {

// What an animator's state is doing, as GetCurrentAnimatorStateInfo reports
// it. All zero when the animator has no controller or no such layer.
struct AnimatorStateInfo {
    int32_t fullPathHash = 0;   // Animator::StringToHash of the state's name (one layer: same as short)
    int32_t shortNameHash = 0;  // Animator::StringToHash of the state's name
    // Time in the state over the clip's length: 0 on entry, 1 at the end of
    // the first pass. It keeps growing past 1, through loops of a looping clip
    // and after a non-looping clip has stopped on its last pose.
    float normalizedTime = 0;
    float length = 0;  // the clip's length, seconds (1 for an empty state)
    float speed = 0;   // the state's speed times the animator's
    bool loop = false;

    bool IsName(std::string_view name) const;
};

}  // namespace sq
