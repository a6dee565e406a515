/*
 * Builds the state machine data that animators later read: each Add call checks its input, logs
 * and returns false on a bad item, and otherwise appends to a vector. Parameters, states and
 * transitions refer to each other by vector index, which stays valid because entries are only
 * appended. Order matters: a transition can only name states and parameters already added, and a
 * default state must exist before it is chosen. Parameters are found through a hash-sorted index,
 * states by scanning the list.
 */
#include "platform/animation/AnimatorController.h"

#include <algorithm>
#include <cmath>

#include "platform/animation/Animator.h"
#include "platform/core/Debug.h"

namespace sq {

namespace {

// Decides whether a condition can test a parameter of this type. A trigger accepts If but not
// IfNot, and equality is for ints alone, so Equals on a float is refused while Greater on it
// passes.
bool ModeFits(AnimatorConditionMode mode, AnimatorControllerParameterType type)
{
    using M = AnimatorConditionMode;
    using T = AnimatorControllerParameterType;
    switch (mode) {
        case M::If:
            return type == T::Bool || type == T::Trigger;
        case M::IfNot:
            return type == T::Bool;
        case M::Greater:
        case M::Less:
            return type == T::Float || type == T::Int;
        case M::Equals:
        case M::NotEqual:
            return type == T::Int;
    }
    // Reached only by a mode value outside the enum, such as one cast from an integer; it fits
    // nothing.
    return false;
}

}  // namespace

void AnimatorController::Fail(std::string_view what) const
{
    Debug::LogError("AnimatorController '" + name_ + "': " + std::string(what));
}

// The four typed Add calls end here, each passing zero or false for the defaults its type doesn't
// use. All checks come before the first insert, so a refused parameter leaves both the list and
// the index as they were.
bool AnimatorController::AddParameter(std::string_view name, AnimatorControllerParameterType type, float f,
                                      int32_t i, bool b)
{
    if (name.empty()) {
        Fail("a parameter has no name");
        return false;
    }
    const int32_t hash = Animator::StringToHash(name);
    // Pairs order by hash, then by index. Stored indices start at 0, so searching with -1 lands on
    // the entry with this hash if there is one, else on the place where it has to be inserted.
    auto at = std::lower_bound(parameterIndex_.begin(), parameterIndex_.end(), std::make_pair(hash, -1));
    if (at != parameterIndex_.end() && at->first == hash) {
        const std::string& other = parameters_[static_cast<size_t>(at->second)].name;
        // Two different names with one hash are refused as well, since an id could then no longer
        // tell them apart.
        Fail(other == name ? "parameter '" + std::string(name) + "' is declared twice"
                           : "parameters '" + other + "' and '" + std::string(name) + "' have the same id");
        return false;
    }
    if (!std::isfinite(f)) {
        Fail("parameter '" + std::string(name) + "' has a default that is not a number");
        return false;
    }
    // The size is taken before the push below, so it is the index the new parameter is about to
    // get. Inserting at the found position keeps the index sorted, which both binary searches
    // depend on.
    parameterIndex_.insert(at, {hash, static_cast<int>(parameters_.size())});
    parameters_.push_back(Parameter{std::string(name), hash, type, f, i, b});
    return true;
}

bool AnimatorController::AddFloat(std::string_view name, float defaultValue)
{
    return AddParameter(name, AnimatorControllerParameterType::Float, defaultValue, 0, false);
}

bool AnimatorController::AddInt(std::string_view name, int32_t defaultValue)
{
    return AddParameter(name, AnimatorControllerParameterType::Int, 0, defaultValue, false);
}

bool AnimatorController::AddBool(std::string_view name, bool defaultValue)
{
    return AddParameter(name, AnimatorControllerParameterType::Bool, 0, 0, defaultValue);
}

bool AnimatorController::AddTrigger(std::string_view name)
{
    return AddParameter(name, AnimatorControllerParameterType::Trigger, 0, 0, false);
}

bool AnimatorController::AddState(std::string_view name, std::shared_ptr<const AnimationClip> clip,
                                  float speed, std::optional<bool> loop)
{
    if (name.empty()) {
        Fail("a state has no name");
        return false;
    }
    // Looking by name first lets the log tell a repeated name from a different name that happens
    // to share its hash.
    if (FindState(name) >= 0) {
        Fail("state '" + std::string(name) + "' is declared twice");
        return false;
    }
    if (FindState(Animator::StringToHash(name)) >= 0) {
        Fail("state '" + std::string(name) + "' has the same id as another state");
        return false;
    }
    if (!std::isfinite(speed)) {
        Fail("state '" + std::string(name) + "' has a speed that is not a number");
        return false;
    }
    State s;
    s.name = std::string(name);
    s.nameHash = Animator::StringToHash(name);
    s.speed = speed;
    // An explicit setting wins, then the clip's own; a state without a clip loops.
    s.loop = loop.value_or(clip ? clip->loop : true);
    if (clip) {
        // One slot per distinct bone path over all clips, so an animator
        // resolves each bone once and a crossfade blends like with like.
        for (const AnimationClip::Bone& bone : clip->bones) {
            auto it = std::find_if(bonePaths_.begin(), bonePaths_.end(),
                                   [&](const BonePath& p) { return p.path == bone.path; });
            if (it == bonePaths_.end()) {
                bonePaths_.push_back(BonePath{bone.path, 0});
                it = bonePaths_.end() - 1;
            }
            // Channels gather over all clips: if one moves a bone (1) and another scales it (4),
            // the slot ends up with 5.
            it->channels |= (bone.animatesPosition() ? kPosition : 0) |
                            (bone.animatesRotation() ? kRotation : 0) | (bone.animatesScale() ? kScale : 0);
            // Pushed once per clip bone, in clip order, so boneSlots runs parallel to clip->bones.
            // If the first clip has bones A and B and the second B and C, their slots are 0, 1 and
            // 1, 2.
            s.boneSlots.push_back(static_cast<int>(it - bonePaths_.begin()));
        }
    }
    s.clip = std::move(clip);
    states_.push_back(std::move(s));
    // Only the first state finds this negative, and its index is 0.
    if (defaultState_ < 0) defaultState_ = 0;
    return true;
}

bool AnimatorController::SetDefaultState(std::string_view name)
{
    const int index = FindState(name);
    if (index < 0) {
        Fail("default state '" + std::string(name) + "' is not a state");
        return false;
    }
    defaultState_ = index;
    return true;
}

bool AnimatorController::AddTransition(std::string_view from, std::string_view to,
                                       const std::vector<ConditionRule>& conditions,
                                       TransitionSettings settings)
{
    const int source = FindState(from);
    if (source < 0) {
        Fail("transition " + std::string(from) + " -> " + std::string(to) + ": '" + std::string(from) +
             "' is not a state");
        return false;
    }
    return BuildTransition(source, to, conditions, settings, std::string(from) + " -> " + std::string(to));
}

bool AnimatorController::AddAnyStateTransition(std::string_view to,
                                               const std::vector<ConditionRule>& conditions,
                                               TransitionSettings settings)
{
    return BuildTransition(-1, to, conditions, settings, "any state -> " + std::string(to));
}

// Shared by both kinds of transition; `from` is a state index, or -1 for any state. The transition
// is assembled in a local and stored only after every condition has passed, so a bad last
// condition leaves nothing behind.
bool AnimatorController::BuildTransition(int from, std::string_view to,
                                         const std::vector<ConditionRule>& conditions,
                                         const TransitionSettings& settings, std::string_view label)
{
    const std::string where = "transition " + std::string(label) + ": ";
    Transition t;
    t.from = from;
    t.to = FindState(to);
    if (t.to < 0) {
        Fail(where + "'" + std::string(to) + "' is not a state");
        return false;
    }
    // Written as !(x >= 0) so that NaN, which fails every comparison, is refused along with
    // negatives; isfinite also stops infinity. The exit time is checked even when hasExitTime is
    // false.
    if (!(settings.exitTime >= 0) || !std::isfinite(settings.exitTime) || !(settings.duration >= 0) ||
        !std::isfinite(settings.duration)) {
        Fail(where + "exit time and duration must be numbers of zero or more");
        return false;
    }
    if (conditions.empty() && !settings.hasExitTime) {
        Fail(where + "has neither a condition nor an exit time");
        return false;
    }
    for (const ConditionRule& c : conditions) {
        const int p = FindParameter(Animator::StringToHash(c.parameter));
        // The lookup goes by hash alone, so the name is compared too: an undeclared name that
        // shares a declared one's hash must not bind to that parameter.
        if (p < 0 || parameters_[static_cast<size_t>(p)].name != c.parameter) {
            Fail(where + "'" + c.parameter + "' is not a parameter");
            return false;
        }
        if (!ModeFits(c.mode, parameters_[static_cast<size_t>(p)].type)) {
            Fail(where + "the condition on '" + c.parameter + "' does not suit its type");
            return false;
        }
        if (!std::isfinite(c.threshold)) {
            Fail(where + "the condition on '" + c.parameter + "' has a threshold that is not a number");
            return false;
        }
        t.conditions.push_back(Condition{c.mode, p, c.threshold});
    }
    t.hasExitTime = settings.hasExitTime;
    t.exitTime = settings.exitTime;
    t.duration = settings.duration;
    t.canTransitionToSelf = settings.canTransitionToSelf;
    const int index = static_cast<int>(transitions_.size());
    transitions_.push_back(std::move(t));
    // The index goes into exactly one list, the any-state one or the source state's, and the order
    // of Add calls becomes the order within it.
    if (from < 0) {
        anyState_.push_back(index);
    } else {
        states_[static_cast<size_t>(from)].transitions.push_back(index);
    }
    return true;
}

int AnimatorController::FindParameter(int32_t nameHash) const
{
    auto at = std::lower_bound(parameterIndex_.begin(), parameterIndex_.end(), std::make_pair(nameHash, -1));
    return at != parameterIndex_.end() && at->first == nameHash ? at->second : -1;
}

int AnimatorController::FindState(int32_t nameHash) const
{
    // The first match is the only one, because AddState refuses a second state with the same hash.
    for (size_t i = 0; i < states_.size(); ++i) {
        if (states_[i].nameHash == nameHash) return static_cast<int>(i);
    }
    return -1;
}

int AnimatorController::FindState(std::string_view name) const
{
    for (size_t i = 0; i < states_.size(); ++i) {
        if (states_[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace sq
