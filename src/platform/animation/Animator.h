#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/AnimationClip.h"
#include "platform/animation/AnimatorStateInfo.h"
#include "platform/core/Component.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Ref.h"
#include "platform/core/Vector3.h"

namespace sq {

class AnimatorController;
class EnumReflector;
class Reflector;
class SkinnedMeshRenderer;
class Transform;
enum class AnimatorControllerParameterType : int32_t;

// Which clock an animator follows: game time (stands still at time scale 0)
// or real time (menus that animate while the game is paused).
enum class AnimatorUpdateMode : int32_t { Normal, UnscaledTime };
void ReflectEnum(EnumReflector& r, AnimatorUpdateMode*);

// What an animator does while no renderer on its object or below it is seen.
// AlwaysAnimate: everything, as if seen. CullUpdateTransforms: time, states,
// transitions, parameters and clip events go on (gameplay hangs on them:
// footsteps, attacks), but the pose is neither sampled nor written; the
// frame it is seen again it shows the pose of its current time.
// CullCompletely: time stands still too, and no event fires.
enum class AnimatorCullingMode : int32_t { AlwaysAnimate, CullUpdateTransforms, CullCompletely };
void ReflectEnum(EnumReflector& r, AnimatorCullingMode*);

// Plays an animator controller on the bones under its object: runs the
// controller's state machine on its parameters and writes the sampled clip
// pose (crossfaded during a transition) into the bones' local transforms once
// per frame, after timed sequences and before LateUpdate.
//
// Parameters are addressed by id (StringToHash of the name) or by name. An id
// the controller lacks, or a call of the wrong kind for a parameter, logs one
// warning per id for this animator and otherwise does nothing (getters give
// 0 / false). A disabled animator keeps its last pose, its state and its time;
// at time scale 0 (or speed 0) nothing moves and transitions wait, triggers
// included. Bones are found under the object when it first plays, which is
// after the first frame's Start and Update, so a model built there is found;
// Rebind looks again. One layer, layer 0.
//
// Any-state transitions (a hit, a death) may cut into a running crossfade:
// the state being faded into becomes the current one and the new fade starts
// from it. A clip's events call the operation they name (no arguments) on
// every enabled component of this object that has it, once per pass, after
// the frame's pose is written; an event no component takes is logged once.
//
// Culling (cullingMode) goes by the skinned renderers under the object, found
// when the bones are and again whenever the render system's set of renderers
// changes. An enabled plain mesh renderer among them counts as always seen,
// and so does having no renderer at all: nothing says the model is unseen.
class Animator final : public Component {
public:
    static void Reflect(Reflector& r);

    // FNV-1a, 32-bit (offset basis 2166136261, prime 16777619) over the
    // name's bytes, read as a signed integer. Stable across runs and builds.
    static int32_t StringToHash(std::string_view name);

    float speed = 1;               // multiplies the playback of every state (and crossfades)
    bool applyRootMotion = false;  // kept for scene data; the root bone moves like any other
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
    AnimatorCullingMode cullingMode = AnimatorCullingMode::AlwaysAnimate;

    // The controller by name: assets/animators/<name>.controller, read once
    // per run and shared. Setting it starts again from the default state.
    const std::string& controller() const { return controllerName_; }
    void setController(const std::string& name);
    // A controller built in code, in place of the named one; same restart.
    void SetRuntimeController(std::shared_ptr<const AnimatorController> runtimeController);
    const AnimatorController* runtimeAnimatorController() const { return controller_.get(); }

    void SetFloat(int32_t id, float value);
    // Eases the parameter toward `value` as a critically damped spring
    // (Mathf::SmoothDamp) with a velocity kept per parameter, reaching it in
    // about `dampTime` seconds; call every frame with that frame's delta.
    void SetFloat(int32_t id, float value, float dampTime, float deltaTime);
    void SetBool(int32_t id, bool value);
    void SetInteger(int32_t id, int32_t value);
    // A trigger stays set until a transition that tests it fires (which
    // clears it) or it is reset.
    void SetTrigger(int32_t id);
    void ResetTrigger(int32_t id);
    float GetFloat(int32_t id) const;
    bool GetBool(int32_t id) const;  // also reads whether a trigger is set
    int32_t GetInteger(int32_t id) const;

    void SetFloat(const std::string& name, float value);
    void SetFloat(const std::string& name, float value, float dampTime, float deltaTime);
    void SetBool(const std::string& name, bool value);
    void SetInteger(const std::string& name, int32_t value);
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    float GetFloat(const std::string& name) const;
    bool GetBool(const std::string& name) const;
    int32_t GetInteger(const std::string& name) const;

    // During a transition the current state is the one being left and the
    // next state the one being entered.
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
    bool IsInTransition(int layer) const;

    // Jumps to a state at once (no crossfade), `normalizedTime` into it, and
    // poses the bones there. layer -1 or 0.
    void Play(const std::string& stateName, int layer = -1, float normalizedTime = 0);
    void Play(int32_t stateNameHash, int layer = -1, float normalizedTime = 0);

    // Back to the default state with every parameter at its default, the
    // bones found again under the object, every bound bone's whole bind pose
    // written back (after a ragdoll, the bones a clip leaves alone too), and
    // the default state's first pose written over it now.
    void Rebind();

    Animator();
    void OnEnable() override;
    void OnDisable() override;
    ~Animator() override;

private:
    friend class AnimationWorld;
    struct Culling;

    struct Value {
        float f = 0;
        int32_t i = 0;
        bool b = false;
        float velocity = 0;  // of the damped float
    };
    struct Binding {
        Ref<Transform> transform;  // empty: the bone is missing (or was destroyed)
        Vector3 position;          // the bind pose: where the bone was before any clip moved it,
        Quaternion rotation;       // and what it returns to where the playing clip leaves it alone
        Vector3 scale;
        uint8_t channels = 0;
    };
    struct Pose {
        Vector3 position;
        Quaternion rotation;
        Vector3 scale;
    };

    // One frame of `dt` seconds on this animator's clock (AnimationWorld);
    // `rendererChanges` is the render system's count of renderer changes.
    void Tick(float dt, uint64_t rendererChanges);
    // Whether a renderer under it was seen in the last frame drawn.
    bool Seen(uint64_t rendererChanges);
    void FindRenderers(uint64_t rendererChanges);
    // Writes the pose now if culling left it behind the animator's time.
    void CatchUpPose();
    // What Tick will read, asked for a few animators ahead so that the loads
    // of one animator overlap the work of another; each stage reads only what
    // the one before asked for: the animator, its arrays, its bones' handles,
    // its bones' transforms. The first reads nothing, not even the animator.
    void PrefetchObject() const;
    void PrefetchArrays() const;
    void PrefetchHandles() const;
    void PrefetchBones() const;
    void LoadNamedController();
    void ResetState();
    void Bind();
    void EvaluateTransitions(float before, float after);
    bool CanFire(int transitionIndex, int fromState, float before, float after) const;
    // During a crossfade: fires an any-state transition that holds; true if one did.
    bool InterruptFade(float before, float after);
    // Queues the events of `state`'s clip that playback passed from `before`
    // to `after` (clip seconds), and calls them once the pose is written.
    void CollectEvents(int state, float before, float after);
    void FireEvents();
    void Fire(int transitionIndex);
    void SamplePose(int state, float time, std::vector<Pose>& pose) const;
    void WritePose();
    AnimatorStateInfo Info(int state, float time) const;

    // The parameter slot for `id` if it exists and is of `type`, else -1
    // after warning once for this id. `name` improves the warning if known.
    int Slot(int32_t id, AnimatorControllerParameterType type, std::string_view verb,
             std::string_view name = {}) const;
    // What a warning is about: ids of parameters and of states are told
    // apart, since a state and a parameter may share a name.
    enum class Topic : uint8_t { Parameter, State, Layer, Event };
    // True the first time for this topic and id: warn then, and never again.
    bool FirstWarning(Topic topic, int32_t id) const;
    std::string Describe() const;

    std::string controllerName_;
    std::shared_ptr<const AnimatorController> controller_;
    std::vector<Value> values_;
    int state_ = -1;
    float time_ = 0;      // clip seconds spent in state_
    int next_ = -1;       // the state a crossfade leads to, or -1
    float nextTime_ = 0;  // clip seconds spent in next_
    float fadeElapsed_ = 0, fadeDuration_ = 0;
    std::vector<Binding> bindings_;  // per bone path of the controller
    std::vector<Pose> pose_, fadePose_;
    std::vector<Transform*> targets_;  // per binding, gathered by WritePose
    // Object::destroyedCount() when targets_ was gathered: while it holds, no
    // bone can have gone, and targets_ is what the handles would say.
    uint64_t targetsDestroyed_ = UINT64_MAX;
    bool TargetsCurrent() const { return targetsDestroyed_ == Object::destroyedCount(); }
    // Per binding, its handle's life record: a dense copy of what the
    // bindings hold, for the prefetches below.
    std::vector<const detail::LifeRecord*> records_;
    std::vector<const AnimationClip::Event*> dueEvents_;  // reused; into clips the controller holds
    std::unique_ptr<Culling> culling_;  // the renderers found and the link to them; made when first culled
    // What the renderers' handles named when Object::destroyedCount() was
    // `watchedDestroyed_`, read every frame (beside the animator, a few
    // animators ahead: one renderer each is a load a frame).
    std::vector<const SkinnedMeshRenderer*> watched_;
    uint64_t watchedDestroyed_ = UINT64_MAX;
    uint64_t watchedChanges_ = UINT64_MAX;  // the render system's count of renderer changes when found
    bool alwaysSeen_ = true;                // no skinned renderer found, or a plain one too
    bool poseBehind_ = false;               // time went on while the pose was not written
    bool bound_ = false;
    bool registered_ = false;
    mutable std::vector<uint64_t> warned_;  // (topic, id) already warned about
};

}  // namespace sq
