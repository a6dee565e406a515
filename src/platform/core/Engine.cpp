#include "platform/core/Engine.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <exception>
#include <unordered_set>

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

    persistentOwned_ = std::make_unique<Scene>("DontDestroyOnLoad", -1);
    templatesOwned_ = std::make_unique<Scene>("Templates", -1);
    activeOwned_ = std::make_unique<Scene>("Untitled", -1);
    persistent_ = persistentOwned_.get();
    templates_ = templatesOwned_.get();
    active_ = activeOwned_.get();
    for (auto& list : lists_)
        list.items.reserve(1024);
}

Engine::~Engine()
{
    // Objects go first, while the modules their components talk to still exist.
    DestroyScene(*active_);
    DestroyScene(*persistent_);
    DestroyScene(*templates_);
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

    // 3. A pending scene load whose work is done activates now.
    ApplyPendingLoad();

    // 4. Fixed steps.
    RunFixedSteps();

    // 5. Start, then Update. A scene that arrived this frame finishes its load
    // between the two: what its Starts switch on belongs to the load.
    RunStarts();
    FinishLoad();
    DispatchStarted(kUpdate, [](Component& c) { c.Update(); });

    // 6. Delayed calls. 7. Timed sequences.
    scheduler_.RunInvokes(gameTime_);
    scheduler_.RunSequences(false, gameTime_, realTime_);

    // 8. Animators, navigation agents, particle systems.
    for (SubsystemSlot slot :
         {SubsystemSlot::Animation, SubsystemSlot::Navigation, SubsystemSlot::Particles}) {
        if (auto* s = subsystem(slot)) s->Advance(Time::deltaTime, unscaled);
    }

    // 9. LateUpdate.
    DispatchStarted(kLateUpdate, [](Component& c) { c.LateUpdate(); });

    // 10. The camera brain places the main camera; the frame is drawn and mixed.
    for (SubsystemSlot slot : {SubsystemSlot::Cameras, SubsystemSlot::UserInterface, SubsystemSlot::Render,
                               SubsystemSlot::Audio}) {
        if (auto* s = subsystem(slot)) s->LateFrame(unscaled);
    }

    // 11. End of frame: end-of-frame waits, then removals (last, so that
    // nothing a callback of this frame still holds disappears under it), then
    // the per-frame input flags.
    scheduler_.RunSequences(true, gameTime_, realTime_);
    scheduler_.RunDestroys(gameTime_);
    Compact();
    input_.EndFrame();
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
    if (batchDepth_ > 0) batchComponents_.emplace_back(&c);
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
            if (batchDepth_ > 0) {
                batchComponents_.emplace_back(c);
                continue;
            }
            c->awoken_ = true;
            c->Awake();
        }
        if (c->enabled_ && !c->onEnabled_ && root.activeInHierarchy_ && !c->destroying_) EnableComponent(*c);
    }
    for (size_t i = 0; i < root.transform_->children_.size(); ++i) {
        GameObject& child = root.transform_->children_[i]->gameObject();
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
    for (size_t i = 0; i < root.transform_->children_.size(); ++i) {
        GameObject& child = root.transform_->children_[i]->gameObject();
        if (child.activeInHierarchy_) Deactivate(child);
    }
}

void Engine::BeginBatch()
{
    ++batchDepth_;
}

void Engine::EndBatch()
{
    if (batchDepth_ == 0 || --batchDepth_ > 0) return;
    std::vector<Ref<Component>> batch;
    batch.swap(batchComponents_);
    for (auto& ref : batch) {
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

void Engine::EndBatchDiscarding(size_t mark)
{
    if (mark < batchComponents_.size())
        batchComponents_.erase(batchComponents_.begin() + static_cast<long>(mark), batchComponents_.end());
    if (batchDepth_ > 0) --batchDepth_;
}

void Engine::DestroyNow(Component& c)
{
    if (c.destroying_) return;
    c.destroying_ = true;
    if (c.onEnabled_) DisableComponent(c);
    if (c.awoken_) c.OnDestroy();
    scheduler_.StopSequencesOf(c);
    if (!c.attached()) return;
    auto& list = c.gameObject_->components_;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &c; });
    if (it != list.end()) list.erase(it);  // frees it
}

namespace {
void CollectSubtree(GameObject& go, std::vector<GameObject*>& out)
{
    out.push_back(&go);
    for (Transform* child : go.transform().children())
        CollectSubtree(child->gameObject(), out);
}
}  // namespace

void Engine::DestroyNow(GameObject& go)
{
    if (go.destroying_) return;
    std::vector<GameObject*> subtree;
    // Dying before the first OnDisable: a handler that destroys any of these
    // again, at once, does nothing while the walk below still holds them.
    CollectSubtree(go, subtree);
    for (GameObject* g : subtree)
        g->destroying_ = true;
    if (go.activeInHierarchy_) Deactivate(go);
    subtree.clear();
    CollectSubtree(go, subtree);
    // The whole subtree is marked before any callback, so that none of them
    // can hang a new object under a part of it that is about to be freed.
    for (GameObject* g : subtree)
        g->destroying_ = true;
    for (GameObject* g : subtree) {
        for (size_t i = 0; i < g->components_.size(); ++i) {
            Component* c = g->components_[i].get();
            if (c->destroying_) continue;
            c->destroying_ = true;
            if (c->awoken_) c->OnDestroy();
            scheduler_.StopSequencesOf(*c);
        }
    }
    AfterTeardown();
    // Unlink from the parent or the scene's roots, then free children first.
    Scene& scene = *go.scene_;
    if (Transform* parent = go.transform_->parent_) {
        auto& siblings = parent->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), go.transform_), siblings.end());
        go.transform_->parent_ = nullptr;
    } else {
        scene.roots_.erase(std::remove(scene.roots_.begin(), scene.roots_.end(), &go), scene.roots_.end());
    }
    std::unordered_set<GameObject*> doomed(subtree.begin(), subtree.end());
    std::vector<std::unique_ptr<GameObject>> owned;
    owned.reserve(subtree.size());
    auto& objects = scene.objects_;
    auto keep =
        std::stable_partition(objects.begin(), objects.end(),
                              [&](const std::unique_ptr<GameObject>& p) { return !doomed.count(p.get()); });
    for (auto it = keep; it != objects.end(); ++it)
        owned.push_back(std::move(*it));
    objects.erase(keep, objects.end());
    while (!owned.empty())
        owned.pop_back();
}

void Engine::DestroyScene(Scene& scene)
{
    // Callbacks first for the whole scene, then the memory in one sweep.
    // Everything is dying before the first OnDisable, so a handler's
    // immediate destroy of another object of the scene cannot free it
    // under the walk.
    std::vector<GameObject*> roots = scene.roots_;
    for (auto& go : scene.objects_)
        go->destroying_ = true;
    for (GameObject* root : roots) {
        if (root->activeInHierarchy_) Deactivate(*root);
    }
    // Callbacks may create objects in this scene (an effect spawned by a
    // death): the list grows under the loop, so it is indexed afresh, and
    // the newcomers are switched off and destroyed with the rest.
    for (size_t at = 0; at < scene.objects_.size(); ++at) {
        GameObject* go = scene.objects_[at].get();
        if (go->activeInHierarchy_) Deactivate(*go);
        go->destroying_ = true;
        for (size_t i = 0; i < go->components_.size(); ++i) {
            Component* c = go->components_[i].get();
            if (c->destroying_) continue;
            c->destroying_ = true;
            if (c->awoken_) c->OnDestroy();
            scheduler_.StopSequencesOf(*c);
        }
    }
    AfterTeardown();
    scene.roots_.clear();
    while (!scene.objects_.empty())
        scene.objects_.pop_back();
    for (auto& s : subsystems_) {
        if (s) s->SceneUnloaded();
    }
}

void Engine::AfterTeardown()
{
    for (auto& s : subsystems_) {
        if (s) s->AfterTeardown();
    }
}

void Engine::MoveToScene(GameObject& root, Scene& to)
{
    Scene& from = *root.scene_;
    if (&from == &to) return;
    // Its scene frees it whatever its list says; moving it would keep a zombie.
    if (root.destroying_) {
        Debug::LogWarning(root.name + " is being destroyed and cannot move to scene " + to.name(), &root);
        return;
    }
    std::vector<GameObject*> subtree;
    CollectSubtree(root, subtree);
    std::unordered_set<GameObject*> moving(subtree.begin(), subtree.end());
    auto& objects = from.objects_;
    auto keep =
        std::stable_partition(objects.begin(), objects.end(),
                              [&](const std::unique_ptr<GameObject>& p) { return !moving.count(p.get()); });
    for (auto it = keep; it != objects.end(); ++it) {
        (*it)->scene_ = &to;
        to.objects_.push_back(std::move(*it));
    }
    objects.erase(keep, objects.end());
    from.roots_.erase(std::remove(from.roots_.begin(), from.roots_.end(), &root), from.roots_.end());
    to.roots_.push_back(&root);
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

// ---------------------------------------------------------------------------
// Scene loading

void Engine::RequestLoad(int buildIndex, std::shared_ptr<AsyncOperation> op)
{
    MainThread::Check("SceneManager::LoadScene");
    if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) {
        const std::string why = "Scene with build index " + std::to_string(buildIndex) + " is not in the build list";
        Debug::LogError(why);
        if (op) op->Finish(why);
        return;
    }
    // The newest request wins; one it replaces ends now, as failed, so that
    // whoever waits on it is not left waiting.
    if (loadPending_ && pendingLoad_.operation) {
        const std::string why = "Scene load of \"" + buildList_[static_cast<size_t>(pendingLoad_.buildIndex)].name +
                                "\" was replaced by a load of \"" + buildList_[static_cast<size_t>(buildIndex)].name +
                                "\"";
        Debug::LogWarning(why);
        pendingLoad_.operation->Finish(why);
    }
    pendingLoad_.buildIndex = buildIndex;
    pendingLoad_.operation = std::move(op);
    pendingLoad_.overrides = std::move(nextOverrides_);
    nextOverrides_.clear();
    loadPending_ = true;
}

void Engine::ApplyPendingLoad()
{
    if (!loadPending_) return;
    if (auto& op = pendingLoad_.operation) {
        // The work of an asynchronous load is spread over a few frames so
        // that a loading bar has something to show.
        if (op->progress_ < 0.9f) {
            op->progress_ = std::min(0.9f, op->progress_ + 0.3f);
            return;
        }
    }
    loadPending_ = false;
    PendingLoad load = std::move(pendingLoad_);
    pendingLoad_ = {};
    const bool loaded = LoadNow(load.buildIndex, load.overrides);
    if (loaded) {
        // Done once the modules' load work is (FinishLoad, after this frame's Starts).
        finishing_ = {true, std::move(load.operation)};
    } else if (load.operation) {
        load.operation->Finish("Scene \"" + buildList_[static_cast<size_t>(load.buildIndex)].name +
                               "\" could not be built");
    }
}

void Engine::FinishLoad()
{
    if (!finishing_.due) return;
    std::shared_ptr<AsyncOperation> op = std::move(finishing_.operation);
    finishing_ = {};
    for (auto& s : subsystems_) {
        for (float done = 0; s && done < 1;)
            done = s->LoadWork();
    }
    if (op) op->Finish({});
}

bool Engine::LoadNow(int buildIndex, const std::vector<SceneOverride>& overrides)
{
    const BuildEntry& entry = buildList_[static_cast<size_t>(buildIndex)];
    auto scene = std::make_unique<Scene>(entry.name, buildIndex);

    // Build the whole new scene without running anything, so that a broken
    // file leaves the old scene untouched.
    Scene* previousBuilding = building_;
    building_ = scene.get();
    BeginBatch();
    std::string error;
    bool ok = true;
    if (entry.build) {
        entry.build();
    } else {
        // The loader reports its own errors; this only keeps a fault in it
        // from leaving the batch open and the half-built scene as the target.
        try {
            const SceneManager::FileLoader& load = SceneManager::fileLoader();
            if (load) {
                ok = load(options_.assetsDir + "/" + entry.file, overrides, &error);
            } else {
                ok = false;
                error = "no scene file reader is installed";
            }
        } catch (const std::exception& e) {
            ok = false;
            error = entry.file + ": " + e.what();
        }
    }
    building_ = previousBuilding;
    if (!ok) {
        --batchDepth_;
        batchComponents_.clear();
        scene->roots_.clear();
        while (!scene->objects_.empty())
            scene->objects_.pop_back();
        Debug::LogError("Scene \"" + entry.name + "\" not loaded: " + error);
        return false;
    }

    // The old scene is torn down outside the new scene's deferred-lifecycle
    // scope: its OnDestroy and OnDisable may switch kept objects on or off,
    // and those must take effect at once, not wait for the new scene.
    std::vector<Ref<Component>> built;
    built.swap(batchComponents_);
    const int depth = batchDepth_;
    batchDepth_ = 0;
    DestroyScene(*active_);
    batchDepth_ = depth;
    built.insert(built.end(), std::make_move_iterator(batchComponents_.begin()),
                 std::make_move_iterator(batchComponents_.end()));
    batchComponents_ = std::move(built);
    activeOwned_ = std::move(scene);
    active_ = activeOwned_.get();
    if (sceneActivated_) sceneActivated_(*active_);
    EndBatch();
    return true;
}

}  // namespace sq
