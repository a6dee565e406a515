/*
 * Ticks the registered animators in one pass a frame and caches the controllers and clips they
 * share. Animators come and go through Add and Remove, even from inside a Tick, so Remove and
 * Advance coordinate through advancing_ and holes_. Loading a controller can load clips in turn,
 * through the callback given to the parser.
 */
#include "platform/animation/AnimationWorld.h"

#include <algorithm>

#include "platform/animation/AnimationClip.h"
#include "platform/animation/AnimationFiles.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/render/RenderSystem.h"
#include "platform/storage/FileSystem.h"

namespace sq {

AnimationWorld& AnimationWorld::Get()
{
    return Engine::current().SubsystemOf<AnimationWorld>(SubsystemSlot::Animation);
}

void AnimationWorld::Advance(float dt, float unscaledDt)
{
    advancing_ = true;
    // Animators enabled during the pass start next frame; those that leave
    // it leave a hole, closed below.
    const size_t n = animators_.size();
    // A thousand animals' animators and bones lie all over memory: each
    // animator's data is asked for in stages, a few animators ahead.
    const RenderSystem* render = RenderSystem::currentOrNull();
    // Read once for the whole pass: a culling animator searches for its renderers again when this
    // differs from the count it last saw.
    const uint64_t rendererChanges = render ? render->rendererChanges() : 0;
    auto ahead = [&](size_t i, size_t distance) -> const Animator* {
        return i + distance < n ? animators_[i + distance] : nullptr;
    };
    // At i = 10, animator 14 has its object fetched, 13 its arrays, 12 its handles and 11 its
    // bones, so each stage reads what an earlier iteration asked for.
    for (size_t i = 0; i < n; ++i) {
        if (const Animator* a = ahead(i, 4)) a->PrefetchObject();
        if (const Animator* a = ahead(i, 3)) a->PrefetchArrays();
        if (const Animator* a = ahead(i, 2)) a->PrefetchHandles();
        if (const Animator* a = ahead(i, 1)) a->PrefetchBones();
        // Read from the list again here, since a clip event fired by an earlier Tick may have
        // emptied this slot.
        if (Animator* a = animators_[i])
            a->Tick(a->updateMode == AnimatorUpdateMode::UnscaledTime ? unscaledDt : dt, rendererChanges);
    }
    advancing_ = false;
    if (holes_ > 0) {
        animators_.erase(std::remove(animators_.begin(), animators_.end(), nullptr), animators_.end());
        holes_ = 0;
    }
}

void AnimationWorld::Add(Animator& animator)
{
    // This may reallocate the list during a pass, so Advance goes by index rather than by
    // iterator.
    animators_.push_back(&animator);
}

void AnimationWorld::Remove(Animator& animator)
{
    auto it = std::find(animators_.begin(), animators_.end(), &animator);
    if (it == animators_.end()) return;
    // Erasing during the pass would shift later animators down: with i at 5, removing slot 3 would
    // move slot 6 into 5, and it would miss its tick.
    if (advancing_) {
        *it = nullptr;
        ++holes_;
    } else {
        animators_.erase(it);
    }
}

std::shared_ptr<const AnimatorController> AnimationWorld::LoadController(std::string_view name)
{
    if (auto it = controllers_.find(name); it != controllers_.end()) return it->second;
    std::shared_ptr<const AnimatorController> controller;
    const std::string key(name);
    if (!AnimationFiles::IsAssetName(name)) {
        Debug::LogError("Animator: '" + key + "' is not a controller name");
    } else {
        const std::string path = Engine::current().options().assetsDir + "/animators/" + key + ".controller";
        std::string text, error;
        if (!FileSystem::ReadAllText(path, text, &error)) {
            Debug::LogError("Animator: cannot read controller '" + key + "': " + error);
        } else {
            // Clips not carried inline come from the clip cache, so controllers naming the same
            // one share it.
            controller = AnimationFiles::ParseController(
                text, key, [this](const std::string& clip) { return LoadClip(clip); }, &error);
            if (!controller) Debug::LogError("Animator: controller file " + path + ": " + error);
        }
    }
    controllers_.emplace(key, controller);
    return controller;
}

std::shared_ptr<const AnimationClip> AnimationWorld::LoadClip(std::string_view name)
{
    if (auto it = clips_.find(name); it != clips_.end()) return it->second;
    std::shared_ptr<const AnimationClip> clip;
    const std::string key(name);
    if (!AnimationFiles::IsAssetName(name)) {
        Debug::LogError("Animator: '" + key + "' is not a clip name");
    } else {
        const std::string path = Engine::current().options().assetsDir + "/animations/" + key + ".clip";
        std::string text, error;
        if (!FileSystem::ReadAllText(path, text, &error)) {
            Debug::LogError("Animator: cannot read clip '" + key + "': " + error);
        } else {
            clip = AnimationFiles::ParseClip(text, key, &error);
            if (!clip) Debug::LogError("Animator: clip file " + path + ": " + error);
        }
    }
    // Failures are stored as null too, so a file repaired during the run is not read again.
    clips_.emplace(key, clip);
    return clip;
}

}  // namespace sq
