/*
 * Turns JSON text into animation clips and animator controllers. The text is parsed into a tree
 * whose top must be an object, and the reading functions then walk that tree with a Reader, which
 * checks the kind of each member and logs what is wrong and where. A mistake inside a list usually
 * costs only its own entry: the bad key, event, state or transition is logged and left out, and
 * the rest still loads. A controller is filled in a fixed order, parameters, then states, then the
 * transitions that name them. The public parsers give null only for text that is not a JSON object
 * or a controller left without states.
 */
#include "platform/animation/AnimationFiles.h"

#include <cmath>
#include <initializer_list>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "platform/animation/AnimationClip.h"
#include "platform/animation/AnimatorController.h"
#include "platform/core/Debug.h"

// Clip file:
//   { "length": 1.0,              seconds; optional, else the last key's time
//     "loop": true,               optional, default true
//     "bones": [ { "path": "Body/Head",            "" for the animator's own object
//                  "position": [ { "time": 0, "value": [x, y, z] }, ... ],
//                  "rotation": [ { "time": 0, "value": [x, y, z, w] }, ... ],   quaternion, slerped
//                  "euler":    [ { "time": 0, "value": [x, y, z] }, ... ],      degrees, if no "rotation"
//                  "scale":    [ { "time": 0, "value": [x, y, z] }, ... ] } ],
//     "events": [ { "time": 0.3, "function": "PlayFootStepSound" } ] }   optional
//
// Controller file:
//   { "parameters": [ { "name": "magnitude", "type": "Float" | "Int" | "Bool" | "Trigger", "default": 0 } ],
//     "states": [ { "name": "Idle", "clip": "AnimalIdle", "speed": 1, "loop": true } ],    clip optional
//     "defaultState": "Idle",                     optional, else the first state
//     "transitions": [ { "from": "Idle", "to": "Walk",
//                        "conditions": [ { "parameter": "magnitude", "mode": "Greater", "threshold": 0.1 } ],
//                        "hasExitTime": false, "exitTime": 1, "duration": 0.25 } ],
//     "anyStateTransitions": [ { "to": "Die", "conditions": [ { "parameter": "Dead" } ],
//                                "canTransitionToSelf": false, ... } ],
//     "clips": { "AnimalWalk": { ...a clip... } } }   optional; other clip names are clip files
// A condition's mode is If, IfNot, Greater, Less, Equals or NotEqual; If when left out.

namespace sq {

namespace {

using json = nlohmann::json;

// Matched letter for letter: "float" is not found here, so that parameter is logged and left out.
const std::map<std::string, AnimatorControllerParameterType, std::less<>> kParameterTypes = {
    {"Float", AnimatorControllerParameterType::Float},
    {"Int", AnimatorControllerParameterType::Int},
    {"Bool", AnimatorControllerParameterType::Bool},
    {"Trigger", AnimatorControllerParameterType::Trigger},
};

// Matched letter for letter too, but a miss costs more: an unknown mode drops the whole transition
// its condition belongs to.
const std::map<std::string, AnimatorConditionMode, std::less<>> kConditionModes = {
    {"If", AnimatorConditionMode::If},           {"IfNot", AnimatorConditionMode::IfNot},
    {"Greater", AnimatorConditionMode::Greater}, {"Less", AnimatorConditionMode::Less},
    {"Equals", AnimatorConditionMode::Equals},   {"NotEqual", AnimatorConditionMode::NotEqual},
};

// Reads members of one file, logging each problem with the file's owner and
// the place inside it.
class Reader {
public:
    explicit Reader(std::string owner) : owner_(std::move(owner)) {}

    // An empty `where` stands for the top of the file and drops its separator. With the owner
    // "AnimationClip 'Walk'" and the place "bones[2]" the line reads "AnimationClip 'Walk':
    // bones[2]: expected an object".
    void Problem(const std::string& where, const std::string& what) const
    {
        Debug::LogError(owner_ + ": " + where + (where.empty() ? "" : ": ") + what);
    }

    // An object, with a warning for each member not in `known` (a misspelt
    // member would otherwise be silently ignored).
    bool Object(const json& j, std::initializer_list<const char*> known, const std::string& where) const
    {
        if (!j.is_object()) {
            Problem(where, "expected an object");
            return false;
        }
        // Unknown members only warn and the result stays true, so an entry with one misspelt
        // member is still read for the others.
        for (auto it = j.begin(); it != j.end(); ++it) {
            bool ok = false;
            for (const char* k : known)
                ok = ok || it.key() == k;
            if (!ok)
                Debug::LogWarning(owner_ + ": " + where + (where.empty() ? "" : ": ") + "unknown member '" +
                                  it.key() + "'");
        }
        return true;
    }

    // Absent members leave `out` as it is; a member of the wrong kind is a
    // problem and gives false.
    bool Number(const json& obj, const char* key, float& out, const std::string& where) const
    {
        auto it = obj.find(key);
        if (it == obj.end()) return true;
        // Whole numbers pass as well, so 1 and 1.0 read alike.
        if (!it->is_number() || !std::isfinite(it->get<double>())) {
            Problem(where, std::string("'") + key + "' must be a number");
            return false;
        }
        // Written only once the checks have passed, so the caller's default survives both an
        // absent member and a bad one; the return value tells the two apart.
        out = it->get<float>();
        return true;
    }
    bool Integer(const json& obj, const char* key, int32_t& out, const std::string& where) const
    {
        auto it = obj.find(key);
        if (it == obj.end()) return true;
        // 3.0 is stored as floating point and refused, even though its value is whole. The range
        // is tested at 64 bits, before the cast narrows it, so 3000000000 is refused rather than
        // wrapped to a negative number.
        if (!it->is_number_integer() || it->get<int64_t>() < INT32_MIN || it->get<int64_t>() > INT32_MAX) {
            Problem(where, std::string("'") + key + "' must be a whole number");
            return false;
        }
        out = static_cast<int32_t>(it->get<int64_t>());
        return true;
    }
    bool Flag(const json& obj, const char* key, bool& out, const std::string& where) const
    {
        auto it = obj.find(key);
        if (it == obj.end()) return true;
        // 0 and 1 are numbers in JSON and are not taken as flags.
        if (!it->is_boolean()) {
            Problem(where, std::string("'") + key + "' must be true or false");
            return false;
        }
        out = it->get<bool>();
        return true;
    }
    bool Text(const json& obj, const char* key, std::string& out, const std::string& where) const
    {
        auto it = obj.find(key);
        if (it == obj.end()) return true;
        // A member set to null is present but not a string, so it is a problem, not an absent
        // member.
        if (!it->is_string()) {
            Problem(where, std::string("'") + key + "' must be a string");
            return false;
        }
        out = it->get<std::string>();
        return true;
    }
    // A member that must be there and be a non-empty string.
    bool Name(const json& obj, const char* key, std::string& out, const std::string& where) const
    {
        // Text() leaves `out` untouched when the member is absent, and the emptiness test below is
        // what catches that. `out` must therefore be empty on entry, or an old value would pass
        // for the missing name.
        if (!Text(obj, key, out, where)) return false;
        if (out.empty()) {
            Problem(where, std::string("'") + key + "' is missing");
            return false;
        }
        return true;
    }
    // An array member, or null (with a problem) if present but not an array.
    const json* List(const json& obj, const char* key, const std::string& where) const
    {
        // Absent and wrong kind both end in null, so callers simply stop; one that must tell them
        // apart has to look the member up itself, as ReadConditions does. The pointer leads into
        // the parsed tree and is good only while that tree lives unchanged.
        auto it = obj.find(key);
        if (it == obj.end()) return nullptr;
        if (!it->is_array()) {
            Problem(where, std::string("'") + key + "' must be a list");
            return nullptr;
        }
        return &*it;
    }

private:
    std::string owner_;
};

// The place of a list entry as it appears in messages, counted from 0: At("bones", 2) gives
// "bones[2]".
std::string At(const std::string& list, size_t i)
{
    return list + "[" + std::to_string(i) + "]";
}

// { "time": t, "value": [n components] }
bool ReadKey(const Reader& r, const json& k, size_t n, float& time, float* values, const std::string& where)
{
    if (!r.Object(k, {"time", "value"}, where)) return false;
    // Number() accepts an absent member and would leave the time at 0, quietly putting the key at
    // the start of the clip, so presence is checked first.
    if (!k.contains("time")) {
        r.Problem(where, "'time' is missing");
        return false;
    }
    if (!r.Number(k, "time", time, where)) return false;
    if (time < 0) {
        r.Problem(where, "'time' must not be negative");
        return false;
    }
    auto v = k.find("value");
    // The count must match exactly: four numbers for a rotation, three for the other curves. The
    // loop stops at the first bad component and may leave `values` partly filled, so callers use
    // it only when the result is true.
    bool ok = v != k.end() && v->is_array() && v->size() == n;
    for (size_t i = 0; ok && i < n; ++i) {
        ok = (*v)[i].is_number() && std::isfinite((*v)[i].get<double>());
        if (ok) values[i] = (*v)[i].get<float>();
    }
    if (!ok) r.Problem(where, "'value' must be a list of " + std::to_string(n) + " numbers");
    return ok;
}

// Appends the good keys in file order and skips the bad ones, so a curve with one broken key runs
// straight between that key's neighbours. Sorting by time is left to Finish(). `key` serves both
// as the member to read and as the label in messages.
void ReadVectorKeys(const Reader& r, const json& bone, const char* key,
                    std::vector<AnimationClip::VectorKey>& out, const std::string& where)
{
    const json* list = r.List(bone, key, where);
    if (!list) return;
    for (size_t i = 0; i < list->size(); ++i) {
        AnimationClip::VectorKey k;
        float v[3];
        if (!ReadKey(r, (*list)[i], 3, k.time, v, where + ": " + At(key, i))) continue;
        k.value = {v[0], v[1], v[2]};
        out.push_back(k);
    }
}

// As ReadVectorKeys, but with four components and one more check on the value.
void ReadRotationKeys(const Reader& r, const json& bone, std::vector<AnimationClip::RotationKey>& out,
                      const std::string& where)
{
    const json* list = r.List(bone, "rotation", where);
    if (!list) return;
    for (size_t i = 0; i < list->size(); ++i) {
        AnimationClip::RotationKey k;
        float v[4];
        const std::string place = where + ": " + At("rotation", i);
        if (!ReadKey(r, (*list)[i], 4, k.time, v, place)) continue;
        k.value = {v[0], v[1], v[2], v[3]};
        // The dot product with itself is the squared length, so 1e-12 refuses lengths below about
        // 0.000001. Finish() normalizes each rotation, which needs a length to divide by: [0, 0,
        // 0, 0] is left out, while [0, 0, 0, 2] gives 4, stays, and is brought to unit length
        // there.
        if (Quaternion::Dot(k.value, k.value) < 1e-12f) {
            r.Problem(place, "a rotation of zero length turns nothing; left out");
            continue;
        }
        out.push_back(k);
    }
}

// Reads both clip files and the clips inside a controller. Null comes back only when `j` is not an
// object; any other problem still gives a finished clip, without the parts that failed.
std::shared_ptr<AnimationClip> ReadClip(const json& j, const std::string& name, const Reader& r)
{
    if (!r.Object(j, {"length", "loop", "bones", "events"}, "")) return nullptr;
    auto clip = std::make_shared<AnimationClip>();
    clip->name = name;
    float length = 0;
    // An absent length passes with 0, and a negative one is set back to 0, which Finish() takes as
    // "work it out". With "length": -2 and the last key at 1.5 seconds, and no later event, the
    // clip lasts 1.5. A positive length is kept even if keys lie beyond it.
    if (r.Number(j, "length", length, "") && length < 0) {
        r.Problem("", "'length' must not be negative");
        length = 0;
    }
    clip->length = length;
    r.Flag(j, "loop", clip->loop, "");
    if (const json* bones = r.List(j, "bones", "")) {
        for (size_t i = 0; i < bones->size(); ++i) {
            const json& b = (*bones)[i];
            std::string where = At("bones", i);
            if (!r.Object(b, {"path", "position", "rotation", "euler", "scale"}, where)) continue;
            std::string path;
            // An absent path leaves the string empty, which names the animator's own object.
            if (!r.Text(b, "path", path, where)) continue;
            where += " ('" + path + "')";
            // A path that occurs twice gives the same bone again, so the keys of both entries end
            // up in one set of curves. The reference points into the clip's bone list, which may
            // move when another bone is added, so it must not be kept past this pass.
            AnimationClip::Bone& bone = clip->BoneAt(path);
            ReadVectorKeys(r, b, "position", bone.position, where);
            ReadRotationKeys(r, b, bone.rotation, where);
            ReadVectorKeys(r, b, "euler", bone.euler, where);
            ReadVectorKeys(r, b, "scale", bone.scale, where);
            // Tested on the bone rather than on this entry, so it also notices the two kinds
            // coming from separate entries with the same path.
            if (!bone.rotation.empty() && !bone.euler.empty()) {
                Debug::LogWarning("AnimationClip '" + name + "': " + where +
                                  ": has both 'rotation' and 'euler'; 'rotation' is used");
            }
        }
    }
    if (const json* events = r.List(j, "events", "")) {
        for (size_t i = 0; i < events->size(); ++i) {
            const json& e = (*events)[i];
            const std::string where = At("events", i);
            if (!r.Object(e, {"time", "function"}, where)) continue;
            AnimationClip::Event event;
            // Unlike a key, an event may leave out its time, and then sits at 0, the start of the
            // clip.
            if (!r.Number(e, "time", event.time, where) || !r.Name(e, "function", event.function, where)) continue;
            if (event.time < 0) {
                r.Problem(where, "'time' must not be negative; left out");
                continue;
            }
            clip->events.push_back(std::move(event));
        }
    }
    // Must come after the last key and event: it sorts them, works out the rotation arcs from
    // neighbouring keys, and takes a missing length from the latest of them all.
    clip->Finish();
    return clip;
}

// One bad condition fails the whole list, where other lists skip the bad entry. A transition kept
// with a condition missing would fire under other circumstances than the file describes, so the
// caller drops it entirely.
bool ReadConditions(const Reader& r, const json& t, std::vector<AnimatorController::ConditionRule>& out,
                    const std::string& where)
{
    // Looked up here rather than through List(), whose null would not tell an absent list, which
    // is fine and means no conditions, from one of the wrong kind, which must fail.
    auto it = t.find("conditions");
    if (it == t.end()) return true;
    if (!it->is_array()) {
        r.Problem(where, "'conditions' must be a list");
        return false;
    }
    for (size_t i = 0; i < it->size(); ++i) {
        const json& c = (*it)[i];
        const std::string place = where + ": " + At("conditions", i);
        if (!r.Object(c, {"parameter", "mode", "threshold"}, place)) return false;
        AnimatorController::ConditionRule rule;
        // Stays in place when the member is absent, which makes "If" the default mode.
        std::string mode = "If";
        if (!r.Name(c, "parameter", rule.parameter, place) || !r.Text(c, "mode", mode, place) ||
            !r.Number(c, "threshold", rule.threshold, place)) {
            return false;
        }
        auto m = kConditionModes.find(mode);
        if (m == kConditionModes.end()) {
            r.Problem(place, "'" + mode + "' is not a condition mode");
            return false;
        }
        rule.mode = m->second;
        out.push_back(std::move(rule));
    }
    return true;
}

// Absent members keep the defaults `s` came with. Reading stops at the first member of the wrong
// kind, so only that one is logged, and the caller then drops the transition.
bool ReadTransitionSettings(const Reader& r, const json& t, AnimatorController::TransitionSettings& s,
                            const std::string& where)
{
    return r.Flag(t, "hasExitTime", s.hasExitTime, where) && r.Number(t, "exitTime", s.exitTime, where) &&
           r.Number(t, "duration", s.duration, where) &&
           r.Flag(t, "canTransitionToSelf", s.canTransitionToSelf, where);
}

void ReadParameters(const Reader& r, const json& j, AnimatorController& c)
{
    const json* list = r.List(j, "parameters", "");
    if (!list) return;
    for (size_t i = 0; i < list->size(); ++i) {
        const json& p = (*list)[i];
        const std::string where = At("parameters", i);
        if (!r.Object(p, {"name", "type", "default"}, where)) continue;
        std::string name, type;
        if (!r.Name(p, "name", name, where) || !r.Name(p, "type", type, where)) continue;
        auto t = kParameterTypes.find(type);
        if (t == kParameterTypes.end()) {
            r.Problem(where, "'" + type + "' is not a parameter type");
            continue;
        }
        // Each type reads the default in its own kind: a Float takes 1 or 0.5, an Int refuses 0.5,
        // a Bool refuses 1. A refused default leaves the parameter out altogether, while an absent
        // one gives 0 or false.
        switch (t->second) {
            case AnimatorControllerParameterType::Float: {
                float v = 0;
                if (r.Number(p, "default", v, where)) c.AddFloat(name, v);
                break;
            }
            case AnimatorControllerParameterType::Int: {
                int32_t v = 0;
                if (r.Integer(p, "default", v, where)) c.AddInt(name, v);
                break;
            }
            case AnimatorControllerParameterType::Bool: {
                bool v = false;
                if (r.Flag(p, "default", v, where)) c.AddBool(name, v);
                break;
            }
            case AnimatorControllerParameterType::Trigger:
                // The stray default is logged, but the trigger is still added.
                if (p.contains("default")) r.Problem(where, "a trigger has no default; 'default' ignored");
                c.AddTrigger(name);
                break;
        }
    }
}

void ReadStates(const Reader& r, const json& j, AnimatorController& c, const std::string& name,
                const AnimationFiles::ClipSource& clips)
{
    // Inline clips first: they belong to this controller and shadow files of the same name.
    std::map<std::string, std::shared_ptr<const AnimationClip>> inlineClips;
    // A "clips" member of the wrong kind is logged and the states are read all the same, with
    // every clip name then going to the clip source.
    if (auto it = j.find("clips"); it != j.end()) {
        if (!it->is_object()) {
            r.Problem("", "'clips' must be an object of clips by name");
        } else {
            for (auto ci = it->begin(); ci != it->end(); ++ci) {
                // A reader of its own, because places inside a clip are counted from the clip's
                // top; its owner names both controller and clip so that messages can still be
                // traced.
                Reader clipReader("AnimatorController '" + name + "': clip '" + ci.key() + "'");
                if (auto clip = ReadClip(ci.value(), ci.key(), clipReader))
                    inlineClips[ci.key()] = std::move(clip);
            }
        }
    }
    const json* list = r.List(j, "states", "");
    if (!list) return;
    for (size_t i = 0; i < list->size(); ++i) {
        const json& s = (*list)[i];
        std::string where = At("states", i);
        if (!r.Object(s, {"name", "clip", "speed", "loop"}, where)) continue;
        std::string stateName, clipName;
        float speed = 1;
        bool loopValue = true;
        if (!r.Name(s, "name", stateName, where) || !r.Text(s, "clip", clipName, where) ||
            !r.Number(s, "speed", speed, where) || !r.Flag(s, "loop", loopValue, where)) {
            continue;
        }
        // Keeps "not said" apart from "true". For a clip with "loop": false and a state that
        // doesn't mention it, passing loopValue would force looping on; the empty optional says
        // that the state made no choice.
        std::optional<bool> loop;
        if (s.contains("loop")) loop = loopValue;
        std::shared_ptr<const AnimationClip> clip;
        // A state may name no clip at all, and that is not a problem; only a name that leads
        // nowhere is logged.
        if (!clipName.empty()) {
            if (auto found = inlineClips.find(clipName); found != inlineClips.end()) {
                clip = found->second;
            } else if (clips) {
                clip = clips(clipName);
            }
            // The state still exists without its clip, so transitions to it
            // keep working; it holds the bind pose.
            if (!clip)
                r.Problem(where + " ('" + stateName + "')", "clip '" + clipName + "' is not available");
        }
        c.AddState(stateName, std::move(clip), speed, loop);
    }
    // Read after the loop, so the states are already in the controller when one of them is named
    // as the default. Without the member nothing is set here.
    std::string defaultState;
    if (r.Text(j, "defaultState", defaultState, "") && !defaultState.empty()) c.SetDefaultState(defaultState);
}

// Serves both transition lists, which differ in that an any-state transition has no "from" and may
// set "canTransitionToSelf".
void ReadTransitions(const Reader& r, const json& j, AnimatorController& c, bool anyState)
{
    const char* key = anyState ? "anyStateTransitions" : "transitions";
    const json* list = r.List(j, key, "");
    if (!list) return;
    for (size_t i = 0; i < list->size(); ++i) {
        const json& t = (*list)[i];
        const std::string where = At(key, i);
        const bool isObject =
            anyState
                ? r.Object(t,
                           {"to", "conditions", "hasExitTime", "exitTime", "duration", "canTransitionToSelf"},
                           where)
                : r.Object(t, {"from", "to", "conditions", "hasExitTime", "exitTime", "duration"}, where);
        if (!isObject) continue;
        std::string from, to;
        std::vector<AnimatorController::ConditionRule> conditions;
        AnimatorController::TransitionSettings settings;
        // The first failure ends the chain and drops the transition. Conditions read before it go
        // too, since the vector belongs to this pass of the loop. "from" is asked for only where
        // it applies.
        if ((!anyState && !r.Name(t, "from", from, where)) || !r.Name(t, "to", to, where) ||
            !ReadConditions(r, t, conditions, where) || !ReadTransitionSettings(r, t, settings, where)) {
            continue;
        }
        if (anyState) {
            c.AddAnyStateTransition(to, conditions, settings);
        } else {
            c.AddTransition(from, to, conditions, settings);
        }
    }
}

bool ParseObject(std::string_view text, json& out, std::string* error)
{
    // The last two arguments mean no callback and no exceptions: malformed text gives a discarded
    // value, which the next test turns into an error.
    out = json::parse(text.begin(), text.end(), nullptr, false);
    if (out.is_discarded()) {
        // Failures of the text as a whole go to the caller through `error`, which may be null;
        // problems inside the tree are logged by the Reader instead.
        if (error) *error = "not valid JSON";
        return false;
    }
    if (!out.is_object()) {
        if (error) *error = "expected a JSON object at the top";
        return false;
    }
    return true;
}

}  // namespace

// Once the text is known to hold an object, a clip always comes back, so a result that isn't null
// can still have had problems logged. `error` is written only on failure and is not cleared on
// success.
std::shared_ptr<AnimationClip> AnimationFiles::ParseClip(std::string_view text, const std::string& name,
                                                         std::string* error)
{
    json j;
    if (!ParseObject(text, j, error)) return nullptr;
    return ReadClip(j, name, Reader("AnimationClip '" + name + "'"));
}

std::shared_ptr<AnimatorController> AnimationFiles::ParseController(std::string_view text,
                                                                    const std::string& name,
                                                                    const ClipSource& clips,
                                                                    std::string* error)
{
    json j;
    if (!ParseObject(text, j, error)) return nullptr;
    Reader r("AnimatorController '" + name + "'");
    // The result is not needed, since ParseObject has already made sure of an object; the call is
    // there for its warnings about unknown members.
    r.Object(j, {"parameters", "states", "defaultState", "transitions", "anyStateTransitions", "clips"}, "");
    auto controller = std::make_shared<AnimatorController>(name);
    ReadParameters(r, j, *controller);
    ReadStates(r, j, *controller, name, clips);
    // Reached both when the "states" list is absent and when each of its entries was refused; the
    // log has the details in the second case.
    if (controller->states().empty()) {
        if (error) *error = "has no states";
        return nullptr;
    }
    // After the states, so that the names in "from" and "to" refer to states already added.
    ReadTransitions(r, j, *controller, false);
    ReadTransitions(r, j, *controller, true);
    return controller;
}

// Accepts names made of letters, digits, '_', '-', '.' and '/', such as "Snakes/Walk.v2". A slash
// may stand only inside the name, so "/Walk" and "Walk/" are refused.
bool AnimationFiles::IsAssetName(std::string_view name)
{
    // The empty test must come first, because front() and back() need at least one character. Two
    // dots in a row are refused anywhere, so "a..b" fails as well as "../a".
    if (name.empty() || name.front() == '/' || name.back() == '/' ||
        name.find("..") != std::string_view::npos) {
        return false;
    }
    // The ranges are spelled out so that the answer does not depend on the locale; spaces,
    // backslashes, colons and the bytes of accented letters all fail.
    for (char ch : name) {
        const bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                        ch == '_' || ch == '-' || ch == '.' || ch == '/';
        if (!ok) return false;
    }
    return true;
}

}  // namespace sq
