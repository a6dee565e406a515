#include "platform/animation/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/animation/AnimationWorld.h"
#include "platform/animation/AnimatorController.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Mathf.h"
#include "platform/core/Transform.h"
#include "platform/reflect/TypeInfo.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace sq {

using ParamType = AnimatorControllerParameterType;

void ReflectEnum(EnumReflector& r, AnimatorUpdateMode*)
{
    r.Value("Normal", AnimatorUpdateMode::Normal);
    r.Value("UnscaledTime", AnimatorUpdateMode::UnscaledTime);
}

void ReflectEnum(EnumReflector& r, AnimatorCullingMode*)
{
    r.Value("AlwaysAnimate", AnimatorCullingMode::AlwaysAnimate);
    r.Value("CullUpdateTransforms", AnimatorCullingMode::CullUpdateTransforms);
    r.Value("CullCompletely", AnimatorCullingMode::CullCompletely);
}

// The renderers a culling animator watches, and its link to them: each
// renderer calls it as it comes into view, before reading the bones.
struct Animator::Culling final : SkinnedMeshRenderer::BonePoser {
    explicit Culling(Animator& a) : owner(a) {}
    ~Culling() { Release(); }
    Culling(const Culling&) = delete;
    Culling& operator=(const Culling&) = delete;

    void PoseBonesForView() override
    {
        // A disabled animator wrote its pose as it stopped (OnDisable), and
        // whatever moves the bones now (a ragdoll) is not to be overwritten.
        if (owner.registered_) owner.CatchUpPose();
    }
    void Release()
    {
        for (const Ref<SkinnedMeshRenderer>& r : renderers) {
            if (SkinnedMeshRenderer* skin = r.get(); skin && skin->bonePoser() == this) skin->SetBonePoser(nullptr);
        }
        renderers.clear();
    }

    Animator& owner;
    std::vector<Ref<SkinnedMeshRenderer>> renderers;
};

void Animator::Reflect(Reflector& r)
{
    r.Property("controller", &Animator::controller, &Animator::setController);
    r.Field("speed", &Animator::speed);
    r.Field("applyRootMotion", &Animator::applyRootMotion);
    r.Field("updateMode", &Animator::updateMode);
    r.Field("cullingMode", &Animator::cullingMode);
    r.Operation("Rebind", &Animator::Rebind);
    r.Operation("SetTrigger", static_cast<void (Animator::*)(const std::string&)>(&Animator::SetTrigger));
    r.Operation("ResetTrigger", static_cast<void (Animator::*)(const std::string&)>(&Animator::ResetTrigger));
    r.Operation("SetBool", static_cast<void (Animator::*)(const std::string&, bool)>(&Animator::SetBool));
    r.Operation("SetFloat", static_cast<void (Animator::*)(const std::string&, float)>(&Animator::SetFloat));
    r.Operation("SetInteger",
                static_cast<void (Animator::*)(const std::string&, int32_t)>(&Animator::SetInteger));
}

int32_t Animator::StringToHash(std::string_view name)
{
    uint32_t h = 2166136261u;
    for (char ch : name) {
        h ^= static_cast<uint8_t>(ch);
        h *= 16777619u;
    }
    return static_cast<int32_t>(h);
}

// ---- Controller and lifecycle ----

void Animator::setController(const std::string& name)
{
    controllerName_ = name;
    controller_.reset();
    // Load now when an engine is there to load from (scene files and the
    // console set this); a loose component loads when first enabled.
    if (Engine::currentOrNull()) LoadNamedController();
    ResetState();
}

void Animator::SetRuntimeController(std::shared_ptr<const AnimatorController> runtimeController)
{
    controller_ = std::move(runtimeController);
    ResetState();
}

void Animator::LoadNamedController()
{
    if (controllerName_.empty()) return;
    controller_ = AnimationWorld::Get().LoadController(controllerName_);
}

void Animator::OnEnable()
{
    if (!controller_) {
        LoadNamedController();
        ResetState();
    }
    AnimationWorld::Get().Add(*this);
    registered_ = true;
}

void Animator::OnDisable()
{
    if (!registered_) return;
    registered_ = false;
    AnimationWorld::Get().Remove(*this);
    // A disabled animator keeps its last pose: let that be the pose of its time.
    CatchUpPose();
}

Animator::Animator() = default;

Animator::~Animator()
{
    // Normally OnDisable has run; this covers an engine torn down around us.
    if (!registered_) return;
    if (Engine* e = Engine::currentOrNull()) {
        if (Subsystem* s = e->subsystem(SubsystemSlot::Animation)) {
            static_cast<AnimationWorld*>(s)->Remove(*this);
        }
    }
}

void Animator::ResetState()
{
    values_.clear();
    state_ = next_ = -1;
    time_ = nextTime_ = fadeElapsed_ = fadeDuration_ = 0;
    bound_ = false;
    if (!controller_) return;
    for (const AnimatorController::Parameter& p : controller_->parameters()) {
        values_.push_back(Value{p.defaultFloat, p.defaultInt, p.defaultBool, 0});
    }
    state_ = controller_->defaultState();
}

void Animator::Rebind()
{
    if (!controller_) LoadNamedController();
    ResetState();
    if (!attached() || state_ < 0) return;
    Bind();
    // Everything the bones were bound with, not only what a clip animates:
    // a ragdoll or code may have moved any part of any bone.
    for (const Binding& b : bindings_) {
        if (Transform* t = b.transform.get()) {
            t->setLocalPosition(b.position);
            t->setLocalRotation(b.rotation);
            t->setLocalScale(b.scale);
        }
    }
    WritePose();
}

void Animator::Bind()
{
    // A bone bound before keeps the bind pose recorded then, so a rebind (or
    // a new controller) after clips have moved it still knows where it rests.
    std::vector<Binding> before = std::move(bindings_);
    bindings_.clear();
    for (const AnimatorController::BonePath& path : controller_->bonePaths()) {
        Transform* t = path.path.empty() ? &transform() : transform().Find(path.path);
        Binding b;
        b.channels = path.channels;
        if (!t) {
            Debug::LogWarning(Describe() + ": controller '" + controller_->name() + "' animates '" +
                                  path.path + "', which is not under this object",
                              this);
        } else {
            b.transform = t;
            auto old = std::find_if(before.begin(), before.end(),
                                    [&](const Binding& o) { return o.transform.get() == t; });
            if (old != before.end()) {
                b.position = old->position;
                b.rotation = old->rotation;
                b.scale = old->scale;
            } else {
                b.position = t->localPosition();
                b.rotation = t->localRotation();
                b.scale = t->localScale();
            }
        }
        bindings_.push_back(std::move(b));
    }
    pose_.resize(bindings_.size());
    fadePose_.resize(bindings_.size());
    targets_.resize(bindings_.size());
    records_.clear();
    for (const Binding& b : bindings_)
        records_.push_back(b.transform.record());
    targetsDestroyed_ = UINT64_MAX;
    bound_ = true;
    poseBehind_ = false;
    watchedChanges_ = UINT64_MAX;
}

namespace {

// Every enabled renderer on `go` and below, without a list of objects made
// on the way: animators look again whenever a renderer comes or goes.
void CollectRenderers(const GameObject& go, std::vector<Ref<SkinnedMeshRenderer>>& skinned, bool& plain)
{
    if (!go.activeInHierarchy()) return;
    for (const auto& c : go.components()) {
        if (!c || !c->enabled()) continue;
        if (auto* skin = dynamic_cast<SkinnedMeshRenderer*>(c.get())) {
            skinned.emplace_back(skin);
        } else if (dynamic_cast<MeshRenderer*>(c.get())) {
            plain = true;
        }
    }
    for (const Transform* child : go.transform().children()) CollectRenderers(child->gameObject(), skinned, plain);
}

}  // namespace

void Animator::FindRenderers(uint64_t rendererChanges)
{
    if (!culling_) culling_ = std::make_unique<Culling>(*this);
    Culling& c = *culling_;
    c.Release();
    bool plain = false;
    CollectRenderers(gameObject(), c.renderers, plain);
    alwaysSeen_ = plain || c.renderers.empty();
    for (const Ref<SkinnedMeshRenderer>& r : c.renderers) {
        // One poser a renderer: the first culling animator to find it.
        if (r->bonePoser() == nullptr) r->SetBonePoser(&c);
    }
    watchedDestroyed_ = UINT64_MAX;
    watchedChanges_ = rendererChanges;
}

// The renderers' word is the last frame's: animators run before the render
// system places the frame. A model coming into view is still posed in time,
// since its renderer asks for the pose (PoseBonesForView) before reading it.
bool Animator::Seen(uint64_t rendererChanges)
{
    if (watchedChanges_ != rendererChanges) FindRenderers(rendererChanges);
    if (alwaysSeen_) return true;
    if (watchedDestroyed_ != Object::destroyedCount()) {
        const std::vector<Ref<SkinnedMeshRenderer>>& found = culling_->renderers;
        watched_.resize(found.size());
        for (size_t i = 0; i < found.size(); ++i) watched_[i] = found[i].get();
        watchedDestroyed_ = Object::destroyedCount();
    }
    for (const SkinnedMeshRenderer* r : watched_) {
        if (r && r->isVisible()) return true;
    }
    return false;
}

void Animator::CatchUpPose()
{
    if (poseBehind_ && bound_ && controller_ && state_ >= 0) WritePose();
}

// ---- The state machine ----

void Animator::Tick(float dt, uint64_t rendererChanges)
{
    if (!controller_ || state_ < 0) return;
    const float step = dt * speed;
    // Standing still (time scale 0, or speed 0): no time passes, so nothing
    // may change, not even a transition a trigger asks for.
    if (step == 0 || !std::isfinite(step)) return;
    if (!bound_) Bind();
    const bool seen = cullingMode == AnimatorCullingMode::AlwaysAnimate || Seen(rendererChanges);
    if (!seen && cullingMode == AnimatorCullingMode::CullCompletely) return;
    // Unseen, the state machine and the events run on; only the pose waits.
    auto pose = [&] {
        if (seen) {
            WritePose();
        } else {
            poseBehind_ = true;
        }
    };

    const auto& states = controller_->states();
    dueEvents_.clear();
    float before;
    if (next_ >= 0) {
        // The state fading out plays on but calls nothing; the one fading in does.
        before = nextTime_;
        time_ += step * states[static_cast<size_t>(state_)].speed;
        nextTime_ += step * states[static_cast<size_t>(next_)].speed;
        fadeElapsed_ += std::fabs(step);
        CollectEvents(next_, before, nextTime_);
        if (fadeElapsed_ < fadeDuration_) {
            InterruptFade(before, nextTime_);
            pose();
            FireEvents();
            return;
        }
        state_ = next_;
        time_ = nextTime_;
        next_ = -1;
    } else {
        before = time_;
        time_ += step * states[static_cast<size_t>(state_)].speed;
        CollectEvents(state_, before, time_);
    }
    EvaluateTransitions(before, time_);
    pose();
    FireEvents();
}

bool Animator::InterruptFade(float before, float after)
{
    for (int t : controller_->anyStateTransitions()) {
        const AnimatorController::Transition& tr = controller_->transitions()[static_cast<size_t>(t)];
        if (tr.to == next_ && !tr.canTransitionToSelf) continue;
        if (!CanFire(t, next_, before, after)) continue;
        state_ = next_;
        time_ = nextTime_;
        next_ = -1;
        Fire(t);
        return true;
    }
    return false;
}

void Animator::CollectEvents(int state, float before, float after)
{
    const AnimatorController::State& s = controller_->states()[static_cast<size_t>(state)];
    if (!s.clip || s.clip->events.empty() || !(after > before)) return;
    const float length = s.clip->duration();
    for (const AnimationClip::Event& e : s.clip->events) {
        bool passed;
        if (s.loop) {
            // The event sits at e + k * length for every pass k; one of those
            // in [before, after) fires it, and a frame spanning several passes
            // fires it once.
            passed = std::ceil((after - e.time) / length) > std::ceil((before - e.time) / length);
        } else {
            passed = before <= e.time && e.time < after;
        }
        if (passed) dueEvents_.push_back(&e);
    }
}

void Animator::FireEvents()
{
    if (dueEvents_.empty() || !attached()) return;
    // A handler may swap the controller (freeing the clips the queue points
    // into) or add components: the controller is held and the list re-read.
    // Only Tick fills the queue, and no handler runs inside a Tick of ours.
    const std::shared_ptr<const AnimatorController> keep = controller_;
    GameObject& go = gameObject();
    for (const AnimationClip::Event* e : dueEvents_) {
        bool taken = false;
        for (size_t i = 0; i < go.components().size(); ++i) {
            Component* c = go.components()[i].get();
            if (!c || !c->isActiveAndEnabled()) continue;
            const OperationInfo* op = c->type().FindOperation(e->function);
            if (!op || !op->parameters.empty()) continue;
            taken = true;
            op->invoke(*op, static_cast<Object*>(c), nullptr, nullptr);
        }
        if (!taken && FirstWarning(Topic::Event, StringToHash(e->function))) {
            Debug::LogWarning(Describe() + ": clip event '" + e->function +
                                  "' has no receiver (no enabled component here has that operation)",
                              this);
        }
    }
    dueEvents_.clear();
}

void Animator::EvaluateTransitions(float before, float after)
{
    // Any-state transitions come first: they are the interruptions (a hit, a
    // death) that must win over the state's own way out.
    for (int t : controller_->anyStateTransitions()) {
        const AnimatorController::Transition& tr = controller_->transitions()[static_cast<size_t>(t)];
        if (tr.to == state_ && !tr.canTransitionToSelf) continue;
        if (CanFire(t, state_, before, after)) return Fire(t);
    }
    for (int t : controller_->states()[static_cast<size_t>(state_)].transitions) {
        if (CanFire(t, state_, before, after)) return Fire(t);
    }
}

bool Animator::CanFire(int transitionIndex, int fromState, float before, float after) const
{
    const AnimatorController::Transition& t =
        controller_->transitions()[static_cast<size_t>(transitionIndex)];
    if (t.hasExitTime) {
        const AnimatorController::State& s = controller_->states()[static_cast<size_t>(fromState)];
        const float a = before / s.length(), b = after / s.length();
        bool reached;
        if (!s.loop) {
            // A finished clip rests on its last pose; its way out stays open.
            reached = b >= t.exitTime;
        } else if (t.exitTime < 1) {
            // Within a loop: the exit point comes round once per pass.
            reached = std::floor(b - t.exitTime) > std::floor(a - t.exitTime);
        } else {
            reached = a < t.exitTime && b >= t.exitTime;
        }
        if (!reached) return false;
    }
    for (const AnimatorController::Condition& c : t.conditions) {
        const Value& v = values_[static_cast<size_t>(c.parameter)];
        const ParamType type = controller_->parameters()[static_cast<size_t>(c.parameter)].type;
        const bool isFloat = type == ParamType::Float;
        bool holds = false;
        switch (c.mode) {
            case AnimatorConditionMode::If:
                holds = v.b;
                break;
            case AnimatorConditionMode::IfNot:
                holds = !v.b;
                break;
            case AnimatorConditionMode::Greater:
                holds = isFloat ? v.f > c.threshold : static_cast<float>(v.i) > c.threshold;
                break;
            case AnimatorConditionMode::Less:
                holds = isFloat ? v.f < c.threshold : static_cast<float>(v.i) < c.threshold;
                break;
            case AnimatorConditionMode::Equals:
                holds = static_cast<float>(v.i) == c.threshold;
                break;
            case AnimatorConditionMode::NotEqual:
                holds = static_cast<float>(v.i) != c.threshold;
                break;
        }
        if (!holds) return false;
    }
    return true;
}

void Animator::Fire(int transitionIndex)
{
    const AnimatorController::Transition& t =
        controller_->transitions()[static_cast<size_t>(transitionIndex)];
    // The triggers this transition tested are spent; others stay set.
    for (const AnimatorController::Condition& c : t.conditions) {
        if (controller_->parameters()[static_cast<size_t>(c.parameter)].type == ParamType::Trigger) {
            values_[static_cast<size_t>(c.parameter)].b = false;
        }
    }
    if (t.duration > 0) {
        next_ = t.to;
        nextTime_ = 0;
        fadeElapsed_ = 0;
        fadeDuration_ = t.duration;
    } else {
        state_ = t.to;
        time_ = 0;
    }
}

// ---- Pose ----

void Animator::SamplePose(int state, float time, std::vector<Pose>& pose) const
{
    for (size_t i = 0; i < bindings_.size(); ++i) {
        pose[i] = {bindings_[i].position, bindings_[i].rotation, bindings_[i].scale};
    }
    const AnimatorController::State& s = controller_->states()[static_cast<size_t>(state)];
    if (!s.clip) return;
    const float length = s.clip->duration();
    const float t = s.loop ? Mathf::Repeat(time, length) : Mathf::Clamp(time, 0.0f, length);
    const auto& bones = s.clip->bones;
    for (size_t b = 0; b < bones.size(); ++b) {
        Pose& p = pose[static_cast<size_t>(s.boneSlots[b])];
        const AnimationClip::Bone& bone = bones[b];
        if (bone.animatesPosition()) p.position = AnimationClip::Sample(bone.position, t);
        if (bone.animatesRotation()) p.rotation = AnimationClip::SampleRotation(bone, t);
        if (bone.animatesScale()) p.scale = AnimationClip::Sample(bone.scale, t);
    }
}

namespace {

// Exactly the same numbers (the usual comparisons allow a tolerance).
bool Identical(const Vector3& a, const Vector3& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
bool Identical(const Quaternion& a, const Quaternion& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

}  // namespace

void Animator::WritePose()
{
    poseBehind_ = false;
    if (bindings_.empty()) return;
    SamplePose(state_, time_, pose_);
    if (next_ >= 0) {
        SamplePose(next_, nextTime_, fadePose_);
        const float w = Mathf::Clamp01(fadeElapsed_ / fadeDuration_);
        for (size_t i = 0; i < pose_.size(); ++i) {
            pose_[i].position = Vector3::LerpUnclamped(pose_[i].position, fadePose_[i].position, w);
            // Poses a fade mixes are close; the normalized blend is as good
            // as a slerp there, at a fraction of the cost.
            pose_[i].rotation = Quaternion::Lerp(pose_[i].rotation, fadePose_[i].rotation, w);
            pose_[i].scale = Vector3::LerpUnclamped(pose_[i].scale, fadePose_[i].scale, w);
        }
    }
    // A bone's handle is read again only after something was destroyed: until
    // then the bones found last are all still there, and a thousand animals'
    // handles need not be loaded each frame to learn it.
    if (!TargetsCurrent()) {
        for (size_t i = 0; i < bindings_.size(); ++i) targets_[i] = bindings_[i].transform.get();
        targetsDestroyed_ = Object::destroyedCount();
    }
    // Only what some clip animates is written, so code (or physics) may own
    // the rest of a bone: a rotation-only rig leaves positions alone. A value
    // the bone already has is not written again, so a bone at rest (the
    // bind pose of a bone this clip leaves alone, a finished clip's last
    // pose) does not count as moved for those who watch it.
    for (size_t i = 0; i < bindings_.size(); ++i) {
        Transform* t = targets_[i];
        if (!t) continue;
        const uint8_t ch = bindings_[i].channels;
        const Pose& p = pose_[i];
        if ((ch & AnimatorController::kPosition) && !Identical(t->localPosition(), p.position))
            t->setLocalPosition(p.position);
        if (ch & AnimatorController::kRotation) {
            // What setLocalRotation would store, made here so it can be compared first.
            const Quaternion q = p.rotation.normalized();
            if (!Identical(t->localRotation(), q)) t->setLocalRotationNormalized(q);
        }
        if ((ch & AnimatorController::kScale) && !Identical(t->localScale(), p.scale))
            t->setLocalScale(p.scale);
    }
}

namespace {

void PrefetchSpan(const void* data, size_t bytes, bool write)
{
    const char* p = static_cast<const char*>(data);
    for (size_t at = 0; at < bytes; at += 64) {
        if (write) {
            __builtin_prefetch(p + at, 1);
        } else {
            __builtin_prefetch(p + at);
        }
    }
}

}  // namespace

void Animator::PrefetchObject() const
{
    PrefetchSpan(this, sizeof(*this), false);
}

void Animator::PrefetchArrays() const
{
    if (!bound_) return;
    if (cullingMode != AnimatorCullingMode::AlwaysAnimate) {
        PrefetchSpan(watched_.data(), watched_.size() * sizeof(watched_[0]), false);
        // Unseen last frame, most likely unseen now: its bones wait.
        if (poseBehind_) return;
    }
    if (TargetsCurrent()) {
        PrefetchSpan(targets_.data(), targets_.size() * sizeof(targets_[0]), false);
    } else {
        PrefetchSpan(records_.data(), records_.size() * sizeof(records_[0]), false);
    }
    PrefetchSpan(bindings_.data(), bindings_.size() * sizeof(Binding), false);
    PrefetchSpan(pose_.data(), pose_.size() * sizeof(Pose), true);
}

void Animator::PrefetchHandles() const
{
    if (!bound_) return;
    if (cullingMode != AnimatorCullingMode::AlwaysAnimate && watchedDestroyed_ == Object::destroyedCount()) {
        for (const SkinnedMeshRenderer* r : watched_) {
            if (r) r->PrefetchVisibility();
        }
    }
    if (poseBehind_ || TargetsCurrent()) return;
    for (const detail::LifeRecord* r : records_)
        __builtin_prefetch(r);
}

void Animator::PrefetchBones() const
{
    if (!bound_ || poseBehind_) return;
    if (TargetsCurrent()) {
        for (const Transform* t : targets_) {
            if (t) t->PrefetchLocals();
        }
        return;
    }
    for (const detail::LifeRecord* r : records_) {
        if (r && r->target) static_cast<const Transform*>(r->target)->PrefetchLocals();
    }
}

// ---- Parameters ----

std::string Animator::Describe() const
{
    return "Animator on '" + (attached() ? gameObject().name : std::string("(no object)")) + "'";
}

bool Animator::FirstWarning(Topic topic, int32_t id) const
{
    const uint64_t key = (static_cast<uint64_t>(topic) << 32) | static_cast<uint32_t>(id);
    if (std::find(warned_.begin(), warned_.end(), key) != warned_.end()) return false;
    warned_.push_back(key);
    return true;
}

namespace {
const char* TypeName(ParamType t)
{
    switch (t) {
        case ParamType::Float:
            return "float";
        case ParamType::Int:
            return "int";
        case ParamType::Bool:
            return "bool";
        case ParamType::Trigger:
            return "trigger";
    }
    return "?";
}
}  // namespace

int Animator::Slot(int32_t id, ParamType type, std::string_view verb, std::string_view name) const
{
    const int slot = controller_ ? controller_->FindParameter(id) : -1;
    if (slot >= 0) {
        const ParamType actual = controller_->parameters()[static_cast<size_t>(slot)].type;
        // GetBool may read a trigger: whether it is still waiting for its transition.
        if (actual == type ||
            (type == ParamType::Bool && verb == "GetBool" && actual == ParamType::Trigger)) {
            return slot;
        }
    }
    // Game code may repeat a bad call every frame: the message is built only once.
    if (!FirstWarning(Topic::Parameter, id)) return -1;
    std::string message = Describe() + ": " + std::string(verb) + " ";
    if (slot >= 0) {
        const AnimatorController::Parameter& p = controller_->parameters()[static_cast<size_t>(slot)];
        message += "'" + p.name + "': it is a " + TypeName(p.type) + " parameter, not a " + TypeName(type);
    } else {
        message += name.empty() ? "id " + std::to_string(id) : "'" + std::string(name) + "'";
        message += controller_ ? ": controller '" + controller_->name() + "' has no such parameter"
                               : ": no controller";
    }
    Debug::LogWarning(message, this);
    return -1;
}

void Animator::SetFloat(int32_t id, float value)
{
    const int s = Slot(id, ParamType::Float, "SetFloat");
    if (s < 0) return;
    values_[static_cast<size_t>(s)].f = value;
    values_[static_cast<size_t>(s)].velocity = 0;  // a jump: the easing starts again from rest
}

void Animator::SetFloat(int32_t id, float value, float dampTime, float deltaTime)
{
    const int s = Slot(id, ParamType::Float, "SetFloat");
    if (s < 0) return;
    Value& v = values_[static_cast<size_t>(s)];
    v.f = Mathf::SmoothDamp(v.f, value, v.velocity, dampTime, deltaTime);
}

void Animator::SetBool(int32_t id, bool value)
{
    if (const int s = Slot(id, ParamType::Bool, "SetBool"); s >= 0) values_[static_cast<size_t>(s)].b = value;
}

void Animator::SetInteger(int32_t id, int32_t value)
{
    if (const int s = Slot(id, ParamType::Int, "SetInteger"); s >= 0)
        values_[static_cast<size_t>(s)].i = value;
}

void Animator::SetTrigger(int32_t id)
{
    if (const int s = Slot(id, ParamType::Trigger, "SetTrigger"); s >= 0)
        values_[static_cast<size_t>(s)].b = true;
}

void Animator::ResetTrigger(int32_t id)
{
    if (const int s = Slot(id, ParamType::Trigger, "ResetTrigger"); s >= 0)
        values_[static_cast<size_t>(s)].b = false;
}

float Animator::GetFloat(int32_t id) const
{
    const int s = Slot(id, ParamType::Float, "GetFloat");
    return s < 0 ? 0.0f : values_[static_cast<size_t>(s)].f;
}

bool Animator::GetBool(int32_t id) const
{
    const int s = Slot(id, ParamType::Bool, "GetBool");
    return s >= 0 && values_[static_cast<size_t>(s)].b;
}

int32_t Animator::GetInteger(int32_t id) const
{
    const int s = Slot(id, ParamType::Int, "GetInteger");
    return s < 0 ? 0 : values_[static_cast<size_t>(s)].i;
}

// The name forms hash and forward, keeping the name for a clearer warning.
void Animator::SetFloat(const std::string& name, float value)
{
    const int32_t id = StringToHash(name);
    if (Slot(id, ParamType::Float, "SetFloat", name) >= 0) SetFloat(id, value);
}
void Animator::SetFloat(const std::string& name, float value, float dampTime, float deltaTime)
{
    const int32_t id = StringToHash(name);
    if (Slot(id, ParamType::Float, "SetFloat", name) >= 0) SetFloat(id, value, dampTime, deltaTime);
}
void Animator::SetBool(const std::string& name, bool value)
{
    const int32_t id = StringToHash(name);
    if (Slot(id, ParamType::Bool, "SetBool", name) >= 0) SetBool(id, value);
}
void Animator::SetInteger(const std::string& name, int32_t value)
{
    const int32_t id = StringToHash(name);
    if (Slot(id, ParamType::Int, "SetInteger", name) >= 0) SetInteger(id, value);
}
void Animator::SetTrigger(const std::string& name)
{
    const int32_t id = StringToHash(name);
    if (Slot(id, ParamType::Trigger, "SetTrigger", name) >= 0) SetTrigger(id);
}
void Animator::ResetTrigger(const std::string& name)
{
    const int32_t id = StringToHash(name);
    if (Slot(id, ParamType::Trigger, "ResetTrigger", name) >= 0) ResetTrigger(id);
}
float Animator::GetFloat(const std::string& name) const
{
    const int32_t id = StringToHash(name);
    return Slot(id, ParamType::Float, "GetFloat", name) >= 0 ? GetFloat(id) : 0.0f;
}
bool Animator::GetBool(const std::string& name) const
{
    const int32_t id = StringToHash(name);
    return Slot(id, ParamType::Bool, "GetBool", name) >= 0 && GetBool(id);
}
int32_t Animator::GetInteger(const std::string& name) const
{
    const int32_t id = StringToHash(name);
    return Slot(id, ParamType::Int, "GetInteger", name) >= 0 ? GetInteger(id) : 0;
}

// ---- States ----

AnimatorStateInfo Animator::Info(int state, float time) const
{
    AnimatorStateInfo info;
    if (!controller_ || state < 0) return info;
    const AnimatorController::State& s = controller_->states()[static_cast<size_t>(state)];
    info.fullPathHash = info.shortNameHash = s.nameHash;
    info.length = s.length();
    info.normalizedTime = time / info.length;
    info.speed = s.speed * speed;
    info.loop = s.loop;
    return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const
{
    if (layer != 0) {
        if (FirstWarning(Topic::Layer, layer)) {
            Debug::LogWarning(
                Describe() + ": layer " + std::to_string(layer) + " does not exist (only layer 0)", this);
        }
        return {};
    }
    return Info(state_, time_);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const
{
    if (layer != 0 || next_ < 0) return {};
    return Info(next_, nextTime_);
}

bool Animator::IsInTransition(int layer) const
{
    return layer == 0 && next_ >= 0;
}

void Animator::Play(const std::string& stateName, int layer, float normalizedTime)
{
    const int32_t id = StringToHash(stateName);
    if (controller_ && controller_->FindState(id) < 0 && FirstWarning(Topic::State, id)) {
        Debug::LogWarning(
            Describe() + ": Play: controller '" + controller_->name() + "' has no state '" + stateName + "'",
            this);
    }
    Play(id, layer, normalizedTime);
}

void Animator::Play(int32_t stateNameHash, int layer, float normalizedTime)
{
    if (layer != -1 && layer != 0) {
        if (FirstWarning(Topic::Layer, layer)) {
            Debug::LogWarning(
                Describe() + ": Play on layer " + std::to_string(layer) + ": only layer 0 exists", this);
        }
        return;
    }
    const int s = controller_ ? controller_->FindState(stateNameHash) : -1;
    if (s < 0) {
        if (FirstWarning(Topic::State, stateNameHash)) {
            Debug::LogWarning(
                Describe() + ": Play: no state with id " + std::to_string(stateNameHash) +
                    (controller_ ? " in controller '" + controller_->name() + "'" : ": no controller"),
                this);
        }
        return;
    }
    state_ = s;
    next_ = -1;
    time_ = (std::isfinite(normalizedTime) ? normalizedTime : 0.0f) *
            controller_->states()[static_cast<size_t>(s)].length();
    if (!attached()) return;
    if (!bound_) Bind();
    WritePose();
}

}  // namespace sq
