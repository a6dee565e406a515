#include "platform/core/Engine.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <exception>

#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/MainThread.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/storage/PlayerPrefs.h"

namespace sq {

namespace {
Engine* g_current = nullptr;
constexpr double kTimeEpsilon = Scheduler::kTimeEpsilon;
// Components sit apart on the heap, so a pass over thousands of them waits on
// memory far more than it computes; asking for the one this many places
// ahead lets those waits overlap instead of queueing one after another.
constexpr size_t kPrefetchAhead = 16;
}  // namespace

namespace detail {
double SchedulerGameTime()
{
    return g_current ? g_current->gameTime() : 0;
}
double SchedulerRealTime()
{
    return g_current ? g_current->realTime() : 0;
}
int SchedulerFrame()
{
    return Time::frameCount;
}
}  // namespace detail

Engine::Engine(EngineOptions options) : options_(std::move(options))
{
    assert(!g_current && "one engine at a time");
    g_current = this;
    MainThread::Adopt();
    Object::ResetInstanceIds();
    Time::clock_ = {};
    Time::timeScale = 1;
    Time::fixedDeltaTime = 0.02f;
    Random::InitState(options_.seed);

    for (auto& list : lists_)
        list.items.reserve(1024);
}

Engine::~Engine()
{
    // Objects go first, while the modules their components talk to still exist.
    loader_.DestroyAll();
    // After the objects, whose OnDestroy may still write.
    SavePreferences();
    scheduler_.DestroyAllSequences();
    for (auto& s : subsystems_)
        s.reset();
    g_current = nullptr;
}

void Engine::SavePreferences()
{
    if (PlayerPrefs::store()) PlayerPrefs::Save();
}

Engine& Engine::current()
{
    assert(g_current && "no engine");
    return *g_current;
}

Engine* Engine::currentOrNull()
{
    return g_current;
}

void Engine::Install(SubsystemSlot slot, std::unique_ptr<Subsystem> subsystem)
{
    subsystems_[static_cast<size_t>(slot)] = std::move(subsystem);
}


size_t Engine::componentCount() const
{
    return lists_[kAll].items.size() - lists_[kAll].nulls;
}

template <class Hook>
void Engine::DispatchStarted(ListId list, Hook hook)
{
    // Components made during the pass wait for their Start; the list may grow
    // (and move) under a hook, so it is indexed afresh every time.
    std::vector<Component*>& items = lists_[list].items;
    const size_t n = items.size();
    for (size_t i = 0; i < n; ++i) {
        if (i + kPrefetchAhead < n) __builtin_prefetch(items[i + kPrefetchAhead]);
        Component* c = items[i];
        if (c && c->onEnabled_ && c->started_) hook(*c);
    }
}

// ---------------------------------------------------------------------------
// The frame. This function is the one place that decides the order.

void Engine::Frame(float realDelta)
{
    if (!(realDelta >= 0)) realDelta = 0;

    // 1. Time.
    detail::TimeClock& clock = Time::clock_;
    const float unscaled = std::min(realDelta, Time::kMaximumDeltaTime);
    if (!(Time::timeScale >= 0)) Time::timeScale = 0;
    clock.unscaledDeltaTime = unscaled;
    clock.deltaTime = unscaled * Time::timeScale;
    gameTime_ += clock.deltaTime;
    unscaledTime_ += unscaled;
    realTime_ += realDelta;
    clock.time = static_cast<float>(gameTime_);
    clock.timeAsDouble = gameTime_;
    clock.unscaledTime = static_cast<float>(unscaledTime_);
    clock.realtimeSinceStartup = static_cast<float>(realTime_);
    clock.realtimeSinceStartupAsDouble = realTime_;
    ++clock.frameCount;

    steps_.Begin();
    // Hand-offs from other threads (the ad SDK) are due before anything reads state.
    if (auto* s = subsystem(SubsystemSlot::Services)) s->BeginFrame();

    // 2. Input, then pointer events to their handlers.
    input_.BeginFrame(unscaled);
    if (input_.focusChanged()) {
        const bool focus = input_.focused();
        // Losing focus is how a phone app is paused, and may be the last
        // thing it gets before being killed: what was written must survive.
        if (!focus) SavePreferences();
        const std::vector<Component*>& all = lists_[kAll].items;
        const size_t n = all.size();
        for (size_t i = 0; i < n; ++i) {
            if (Component* c = all[i]; c && c->onEnabled_) c->OnApplicationFocus(focus);
        }
    }
    if (auto* s = subsystem(SubsystemSlot::UserInterface)) s->RouteInput();
    steps_.Mark(FrameStep::Input);

    // 3. A pending scene load whose work is done activates now.
    loader_.ApplyPending();
    steps_.Mark(FrameStep::SceneLoad);

    // 4. Fixed steps.
    RunFixedSteps();
    steps_.Mark(FrameStep::FixedSteps);

    // 5. Start, then Update. A scene that arrived this frame finishes its load
    // between the two: what its Starts switch on belongs to the load.
    RunStarts();
    loader_.FinishLoad();
    DispatchStarted(kUpdate, [](Component& c) { c.Update(); });
    steps_.Mark(FrameStep::Update);

    // 6. Delayed calls. 7. Timed sequences.
    scheduler_.RunInvokes(gameTime_);
    scheduler_.RunSequences(false, gameTime_, realTime_);
    steps_.Mark(FrameStep::Sequences);

    // 8. Animators, navigation agents, particle systems.
    for (SubsystemSlot slot :
         {SubsystemSlot::Animation, SubsystemSlot::Navigation, SubsystemSlot::Particles}) {
        if (auto* s = subsystem(slot)) s->Advance(Time::deltaTime, unscaled);
    }
    steps_.Mark(FrameStep::Animation);

    // 9. LateUpdate.
    DispatchStarted(kLateUpdate, [](Component& c) { c.LateUpdate(); });
    steps_.Mark(FrameStep::LateUpdate);

    // 10. The camera brain places the main camera; the frame is drawn and mixed.
    for (SubsystemSlot slot : {SubsystemSlot::Cameras, SubsystemSlot::UserInterface, SubsystemSlot::Render,
                               SubsystemSlot::Audio}) {
        if (auto* s = subsystem(slot)) s->LateFrame(unscaled);
        if (slot == SubsystemSlot::UserInterface) steps_.Mark(FrameStep::Cameras);
        if (slot == SubsystemSlot::Render) steps_.Mark(FrameStep::Render);
        if (slot == SubsystemSlot::Audio) steps_.Mark(FrameStep::Audio);
    }

    // 11. End of frame: end-of-frame waits, then removals (last, so that
    // nothing a callback of this frame still holds disappears under it), then
    // the per-frame input flags.
    scheduler_.RunSequences(true, gameTime_, realTime_);
    scheduler_.RunDestroys(gameTime_);
    Compact();
    input_.EndFrame();
    steps_.Mark(FrameStep::EndOfFrame);
}

void Engine::RunFixedSteps()
{
    detail::TimeClock& clock = Time::clock_;
    const double step = Time::fixedDeltaTime > 0 ? Time::fixedDeltaTime : 0.02;
    fixedAccumulator_ += clock.deltaTime;
    const float frameDelta = clock.deltaTime;
    if (step != fixedStepOfCount_) {
        // A new step length counts on from where the old one stopped.
        fixedTimeBase_ = clock.fixedTimeAsDouble;
        fixedSteps_ = 0;
        fixedStepOfCount_ = step;
    }
    // The cap on steps per frame: past it, whole steps are dropped and the
    // fraction kept, so a long run at a high time scale does not spiral.
    const int maxSteps = std::max(1, static_cast<int>(std::ceil(Time::kMaximumFixedStepTimePerFrame / step - 1e-9)));
    for (int steps = 0; fixedAccumulator_ + kTimeEpsilon >= step; ++steps) {
        if (steps == maxSteps) {
            fixedAccumulator_ = std::fmod(fixedAccumulator_, step);
            break;
        }
        fixedAccumulator_ -= step;
        ++fixedSteps_;
        clock.inFixedTimeStep = true;
        clock.deltaTime = static_cast<float>(step);
        // A count of steps times the step, never a running sum: no drift.
        clock.fixedTimeAsDouble = fixedTimeBase_ + static_cast<double>(fixedSteps_) * step;
        clock.fixedTime = static_cast<float>(clock.fixedTimeAsDouble);
        DispatchStarted(kFixedUpdate, [](Component& c) { c.FixedUpdate(); });
        if (auto* s = subsystem(SubsystemSlot::Physics)) s->FixedStep(static_cast<float>(step));
        clock.inFixedTimeStep = false;
        clock.deltaTime = frameDelta;
    }
    if (fixedAccumulator_ < 0) fixedAccumulator_ = 0;
}

void Engine::RunStarts()
{
    // Components enabled by another's Start also start before this frame's
    // Update; those enabled during Update wait for the next frame.
    while (!pendingStart_.empty()) {
        startBuffer_.swap(pendingStart_);
        for (size_t i = 0; i < startBuffer_.size(); ++i) {
            Component* c = startBuffer_[i];
            if (!c) continue;
            c->startQueued_ = false;
            if (c->onEnabled_ && !c->started_) {
                c->started_ = true;
                c->Start();
            }
        }
        startBuffer_.clear();
    }
}

// ---------------------------------------------------------------------------
// Lifecycle

void Engine::Register(Component& c)
{
    const uint8_t hooks = c.type_ ? c.type_->hooks : 0;
    const bool in[kListCount] = {true, (hooks & kHookUpdate) != 0, (hooks & kHookLateUpdate) != 0,
                                 (hooks & kHookFixedUpdate) != 0};
    for (int l = 0; l < kListCount; ++l) {
        if (!in[l]) continue;
        c.slots_[l] = static_cast<uint32_t>(lists_[l].items.size());
        lists_[l].items.push_back(&c);
    }
    if (deferredDepth_ > 0) deferredComponents_.emplace_back(&c);
}

void Engine::EnableComponent(Component& c)
{
    c.onEnabled_ = true;
    if (!c.started_ && !c.startQueued_) {
        c.startQueued_ = true;
        pendingStart_.push_back(&c);
    }
    c.OnEnable();
}

void Engine::DisableComponent(Component& c)
{
    c.onEnabled_ = false;
    c.OnDisable();
}

void Engine::Activate(GameObject& root)
{
    // Depth-first, parents before children; every flag is re-checked since
    // a callback may switch things off again.
    root.activeInHierarchy_ = true;
    for (size_t i = 0; i < root.components_.size(); ++i) {
        Component* c = root.components_[i].get();
        if (c == root.transform_ || c->destroying_ || !root.activeInHierarchy_) continue;
        if (!c->awoken_) {
            // Inside a deferred-lifecycle scope a component not yet awake
            // waits for the scope to close, whichever object it is on.
            if (deferredDepth_ > 0) {
                deferredComponents_.emplace_back(c);
                continue;
            }
            c->awoken_ = true;
            c->Awake();
        }
        if (c->enabled_ && !c->onEnabled_ && root.activeInHierarchy_ && !c->destroying_) EnableComponent(*c);
    }
    for (size_t i = 0; i < root.transform_->children().size(); ++i) {
        GameObject& child = root.transform_->children()[i]->gameObject();
        if (child.activeSelf_ && !child.activeInHierarchy_ && root.activeInHierarchy_) Activate(child);
    }
}

void Engine::Deactivate(GameObject& root)
{
    root.activeInHierarchy_ = false;
    for (size_t i = 0; i < root.components_.size(); ++i) {
        Component* c = root.components_[i].get();
        if (c == root.transform_) continue;
        if (c->onEnabled_) DisableComponent(*c);
        scheduler_.StopSequencesOf(*c);
    }
    for (size_t i = 0; i < root.transform_->children().size(); ++i) {
        GameObject& child = root.transform_->children()[i]->gameObject();
        if (child.activeInHierarchy_) Deactivate(child);
    }
}

Engine::DeferredLifecycle::DeferredLifecycle(Engine& engine)
    : engine_(engine), mark_(engine.deferredComponents_.size())
{
    ++engine_.deferredDepth_;
}

Engine::DeferredLifecycle::~DeferredLifecycle()
{
    Close();
}

void Engine::DeferredLifecycle::Close()
{
    if (!open_) return;
    open_ = false;
    engine_.CloseDeferred();
}

void Engine::DeferredLifecycle::Discard()
{
    if (!open_) return;
    open_ = false;
    engine_.DiscardDeferred(mark_);
}

void Engine::CloseDeferred()
{
    if (deferredDepth_ == 0 || --deferredDepth_ > 0) return;
    std::vector<Ref<Component>> waiting;
    waiting.swap(deferredComponents_);
    for (auto& ref : waiting) {
        Component* c = ref.get();
        if (!c || c->destroying_ || !c->attached()) continue;
        GameObject& go = c->gameObject();
        if (!go.activeInHierarchy_) continue;
        if (!c->awoken_) {
            c->awoken_ = true;
            c->Awake();
        }
        if (c->enabled_ && !c->onEnabled_ && go.activeInHierarchy_ && !c->destroying_) EnableComponent(*c);
    }
}

void Engine::DiscardDeferred(size_t mark)
{
    if (mark < deferredComponents_.size())
        deferredComponents_.erase(deferredComponents_.begin() + static_cast<long>(mark), deferredComponents_.end());
    if (deferredDepth_ > 0) --deferredDepth_;
}

Engine::HeldDeferred Engine::SuspendDeferred()
{
    HeldDeferred held{deferredDepth_, std::move(deferredComponents_)};
    deferredComponents_.clear();
    deferredDepth_ = 0;
    return held;
}

void Engine::ResumeDeferred(HeldDeferred held)
{
    // Whatever the suspended stretch left waiting (none, with no scope of its
    // own open) joins the end, after the scope's own components.
    held.components.insert(held.components.end(), std::make_move_iterator(deferredComponents_.begin()),
                           std::make_move_iterator(deferredComponents_.end()));
    deferredComponents_ = std::move(held.components);
    deferredDepth_ = held.depth;
}

void Engine::Unregister(Component& c)
{
    for (int l = 0; l < kListCount; ++l) {
        const uint32_t slot = c.slots_[l];
        auto& items = lists_[l].items;
        if (slot < items.size() && items[slot] == &c) {
            items[slot] = nullptr;
            ++lists_[l].nulls;
        }
        c.slots_[l] = UINT32_MAX;
    }
    if (c.startQueued_) {
        std::replace(pendingStart_.begin(), pendingStart_.end(), &c, static_cast<Component*>(nullptr));
        std::replace(startBuffer_.begin(), startBuffer_.end(), &c, static_cast<Component*>(nullptr));
    }
}

void Engine::Compact()
{
    for (int l = 0; l < kListCount; ++l) {
        DispatchList& list = lists_[l];
        if (list.nulls == 0) continue;
        size_t out = 0;
        for (size_t i = 0; i < list.items.size(); ++i) {
            if (Component* c = list.items[i]) {
                c->slots_[l] = static_cast<uint32_t>(out);
                list.items[out++] = c;
            }
        }
        list.items.resize(out);
        list.nulls = 0;
    }
}

}  // namespace sq
