#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/animation/AnimationClip.h"

namespace sq {

enum class AnimatorControllerParameterType : int32_t { Float, Int, Bool, Trigger };

// How a transition condition compares its parameter with the threshold.
// If/IfNot test a bool (If also a trigger); Greater/Less a float or an int;
// Equals/NotEqual an int.
enum class AnimatorConditionMode : int32_t { If, IfNot, Greater, Less, Equals, NotEqual };

// A transition condition as written: the parameter by name.
struct AnimatorConditionRule {
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    std::string parameter;
    float threshold = 0;
};

// How a transition leaves its source state.
struct AnimatorTransitionSettings {
    bool hasExitTime = false;  // wait for the source state's normalized time to reach exitTime
    float exitTime = 1;
    float duration = 0;                // crossfade, seconds; 0 cuts
    bool canTransitionToSelf = false;  // any-state only: may restart the state it leads to
};

// The state machine an animator runs: parameters with defaults, states that
// each play a clip, a default state, and transitions between states (or from
// any state) on parameter conditions and exit times. Built once, from a
// controller file or in code, then shared read-only by every animator using it.
//
// The Add* calls check what they are given; on bad input they log an error
// naming the controller and the item, change nothing and return false, so a
// damaged file still yields a controller with everything that was sound.
class AnimatorController {
public:
    struct Parameter {
        std::string name;
        int32_t nameHash = 0;  // Animator::StringToHash(name)
        AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
        float defaultFloat = 0;
        int32_t defaultInt = 0;
        bool defaultBool = false;
    };
    struct Condition {
        AnimatorConditionMode mode = AnimatorConditionMode::If;
        int parameter = 0;  // index into parameters()
        float threshold = 0;
    };
    struct State {
        std::string name;
        int32_t nameHash = 0;
        std::shared_ptr<const AnimationClip> clip;  // null: an empty state (holds the bind pose)
        float speed = 1;                            // clip seconds per second
        bool loop = true;
        std::vector<int> boneSlots;    // per bone of the clip: index into bonePaths(), -1 if none
        std::vector<int> transitions;  // indices into transitions(), checked in this order

        float length() const { return clip ? clip->duration() : 1.0f; }
    };
    struct Transition {
        int from = -1;  // state index, -1: any state
        int to = 0;
        std::vector<Condition> conditions;
        bool hasExitTime = false;
        float exitTime = 1;                // normalized time of the source state
        float duration = 0;                // crossfade, seconds
        bool canTransitionToSelf = false;  // any-state only: may restart the state it leads to
    };
    using ConditionRule = AnimatorConditionRule;
    using TransitionSettings = AnimatorTransitionSettings;
    // Which parts of a bone some clip of this controller animates.
    enum Channel : uint8_t { kPosition = 1, kRotation = 2, kScale = 4 };
    struct BonePath {
        std::string path;
        uint8_t channels = 0;
    };

    explicit AnimatorController(std::string name = {}) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }

    bool AddFloat(std::string_view name, float defaultValue = 0);
    bool AddInt(std::string_view name, int32_t defaultValue = 0);
    bool AddBool(std::string_view name, bool defaultValue = false);
    bool AddTrigger(std::string_view name);

    // The first state added is the default until SetDefaultState says otherwise.
    // `loop` unset: the clip's own setting.
    bool AddState(std::string_view name, std::shared_ptr<const AnimationClip> clip, float speed = 1.0f,
                  std::optional<bool> loop = std::nullopt);
    bool SetDefaultState(std::string_view name);

    // A transition needs a condition or an exit time; one with neither would
    // fire on the first frame in its source state and is refused.
    bool AddTransition(std::string_view from, std::string_view to,
                       const std::vector<ConditionRule>& conditions, TransitionSettings settings = {});
    bool AddAnyStateTransition(std::string_view to, const std::vector<ConditionRule>& conditions,
                               TransitionSettings settings = {});

    const std::vector<Parameter>& parameters() const { return parameters_; }
    const std::vector<State>& states() const { return states_; }
    const std::vector<Transition>& transitions() const { return transitions_; }
    const std::vector<int>& anyStateTransitions() const { return anyState_; }
    const std::vector<BonePath>& bonePaths() const { return bonePaths_; }
    int defaultState() const { return defaultState_; }  // -1 while there are no states

    // Index by name hash, or -1.
    int FindParameter(int32_t nameHash) const;
    int FindState(int32_t nameHash) const;
    int FindState(std::string_view name) const;

private:
    bool AddParameter(std::string_view name, AnimatorControllerParameterType type, float f, int32_t i,
                      bool b);
    bool BuildTransition(int from, std::string_view to, const std::vector<ConditionRule>& conditions,
                         const TransitionSettings& settings, std::string_view label);
    void Fail(std::string_view what) const;

    std::string name_;
    std::vector<Parameter> parameters_;
    std::vector<std::pair<int32_t, int>> parameterIndex_;  // (hash, index), sorted by hash
    std::vector<State> states_;
    std::vector<Transition> transitions_;
    std::vector<int> anyState_;
    std::vector<BonePath> bonePaths_;
    int defaultState_ = -1;
};

}  // namespace sq
