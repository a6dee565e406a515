#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Subsystem.h"

namespace sq {

class Animator;
class AnimationClip;
class AnimatorController;

// The animation module's part of the frame (SubsystemSlot::Animation): every
// enabled animator on an active object advances once per frame, and the
// controller and clip files they name are read here, once per run.
class AnimationWorld final : public Subsystem {
public:
    // The engine's animation world, installed on first use.
    static AnimationWorld& Get();

    // Game time for most animators, real time for those that ask for it.
    void Advance(float dt, float unscaledDt) override;

    // assets/animators/<name>.controller and assets/animations/<name>.clip,
    // shared by every user. Null, with an error logged the first time, if a
    // file is missing or unreadable; the answer is kept, so a broken file
    // costs one log line rather than one a frame.
    std::shared_ptr<const AnimatorController> LoadController(std::string_view name);
    std::shared_ptr<const AnimationClip> LoadClip(std::string_view name);

    size_t animatorCount() const { return animators_.size() - holes_; }

private:
    friend class Animator;
    void Add(Animator& animator);
    void Remove(Animator& animator);

    // In enabling order; a slot emptied during Advance is closed up after it.
    std::vector<Animator*> animators_;
    size_t holes_ = 0;
    bool advancing_ = false;
    std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>> controllers_;
    std::map<std::string, std::shared_ptr<const AnimationClip>, std::less<>> clips_;
};

}  // namespace sq
