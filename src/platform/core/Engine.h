#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Coroutine.h"
#include "platform/core/Ref.h"
#include "platform/core/Scheduler.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Subsystem.h"
#include "platform/input/Input.h"

namespace sq {

class Component;
class GameObject;
class OperationInfo;
class Scene;

struct EngineOptions {
    std::string assetsDir = "assets";
    uint32_t seed = 0;
};

// The object world and its frame. One engine exists at a time; the static
// facades of game code (Time, Input, SceneManager, GameObject::Find, ...) act
// on it. The caller of Frame gives the real time that passed, so the engine
// never reads a clock and a run with the same inputs is the same run.
//
// Two orders, on purpose not one:
// - Dispatch order (Awake/OnEnable at batch close, Start, FixedUpdate,
//   Update, LateUpdate, focus calls) is the order components were created,
//   across every loaded scene: a component joins the end of the lists once
//   and keeps its place, so a pass is a walk over an array and adding or
//   removing one during a pass costs nothing.
// - Find order (GameObject::Find, FindObjectOfType, AllObjects, the console's
//   `Type`) is scene order: the active scene, then the one kept across
//   loads; within a scene, the order its objects were created (a scene file's
//   order), and on an object the order of its components.
// They agree for the objects of one scene whose components were added when
// the object was made, which is every scene file. They differ for an object
// kept across loads (it dispatches before the new scene's objects but is found
// after them) and for a component added to an older object later (it
// dispatches after everything made before it). Making dispatch follow scene
// order would re-sort the lists on every load, DontDestroyOnLoad and late
// AddComponent; making Find follow creation order would let a kept object
// shadow the active scene's. Game code must not rely on either order between
// objects of different scenes.
class Engine {
public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& current();
    static Engine* currentOrNull();

    // Advances the world by one frame of `realDeltaSeconds`.
    void Frame(float realDeltaSeconds);

    const EngineOptions& options() const { return options_; }
    InputState& input() { return input_; }

    // Engine modules take part in the frame through their slot.
    void Install(SubsystemSlot slot, std::unique_ptr<Subsystem> subsystem);
    Subsystem* subsystem(SubsystemSlot slot) const { return subsystems_[static_cast<size_t>(slot)].get(); }
    template <class T>
    T& SubsystemOf(SubsystemSlot slot)
    {
        if (!subsystem(slot)) Install(slot, std::make_unique<T>());
        return static_cast<T&>(*subsystem(slot));
    }

    // Scenes: the active one, the one that outlives loads, and the hidden one
    // that holds templates loaded by name.
    Scene& activeScene() const { return *active_; }
    Scene& persistentScene() const { return *persistent_; }
    Scene& templateScene() const { return *templates_; }
    // The scenes game code sees: the active one, then the one kept across loads.
    std::array<Scene*, 2> loadedScenes() const { return {active_, persistent_}; }
    // Where new objects go: the scene being built during a load, else the active one.
    Scene& targetScene() const { return building_ ? *building_ : *active_; }

    // While a batch is open, new objects get no lifecycle calls; closing the
    // outermost batch awakens and enables them in creation order. The scene
    // loader builds and wires a whole scene this way before anything runs.
    void BeginBatch();
    void EndBatch();
    // Closes a batch whose objects must never run (templates): the components
    // made since `mark` get no lifecycle calls.
    size_t BatchMark() const { return batchComponents_.size(); }
    void EndBatchDiscarding(size_t mark);
    // Builds into `scene` without activating; used for templates.
    void BuildInto(Scene* scene) { building_ = scene; }
    Scene* buildingScene() const { return building_; }

    // Told of every scene activation (the console prints it).
    void SetSceneActivatedListener(std::function<void(const Scene&)> listener)
    {
        sceneActivated_ = std::move(listener);
    }

    // Components alive, for tests and the console.
    size_t componentCount() const;

    // Timed sequences, delayed calls and removals.
    Scheduler& scheduler() { return scheduler_; }

    // Game and real time as the scheduler counts them (doubles: no drift over a long run).
    double gameTime() const { return gameTime_; }
    double realTime() const { return realTime_; }

private:
    friend class Component;
    friend class GameObject;
    friend class SceneManager;
    friend class Transform;
    friend void DestroyImmediate(Object&);
    friend void DontDestroyOnLoad(GameObject&);

    struct PendingLoad {
        int buildIndex = -1;
        std::shared_ptr<AsyncOperation> operation;  // null for a plain load
        std::vector<SceneOverride> overrides;
    };

    // Makes the preference writes so far survive a power loss (when a store is attached).
    void SavePreferences();

    // Lifecycle.
    void Register(Component& c);
    void Activate(GameObject& root);
    void Deactivate(GameObject& root);
    void EnableComponent(Component& c);
    void DisableComponent(Component& c);
    void DestroyNow(GameObject& go);
    // Tells the subsystems that a teardown walk is over (Subsystem::AfterTeardown).
    void AfterTeardown();
    void DestroyNow(Component& c);

    // Frame phases.
    // Calls `hook` on every enabled, started component in dispatch order.
    // Every component, and those overriding each per-frame hook, in creation
    // order; a destroyed one leaves a null slot until the end of the frame, so
    // a phase may add and remove freely.
    enum ListId { kAll, kUpdate, kLateUpdate, kFixedUpdate, kListCount };
    struct DispatchList {
        std::vector<Component*> items;
        size_t nulls = 0;
    };
    template <class Hook>
    void DispatchStarted(ListId list, Hook hook);
    void Unregister(Component& c);
    void RunFixedSteps();
    void RunStarts();
    void ApplyPendingLoad();
    void Compact();

    void DestroyScene(Scene& scene);
    void MoveToScene(GameObject& root, Scene& to);
    void RequestLoad(int buildIndex, std::shared_ptr<AsyncOperation> op);
    bool LoadNow(int buildIndex, const std::vector<SceneOverride>& overrides);
    // Runs every module's Subsystem::LoadWork for the scene that arrived this
    // frame to its end, then ends its operation.
    void FinishLoad();

    EngineOptions options_;
    InputState input_;
    std::array<std::unique_ptr<Subsystem>, static_cast<size_t>(SubsystemSlot::Count)> subsystems_;

    std::unique_ptr<Scene> persistentOwned_, templatesOwned_;
    std::unique_ptr<Scene> activeOwned_;
    Scene* active_ = nullptr;
    Scene* persistent_ = nullptr;
    Scene* templates_ = nullptr;
    Scene* building_ = nullptr;

    std::array<DispatchList, kListCount> lists_;
    std::vector<Component*> pendingStart_, startBuffer_;
    std::vector<Ref<Component>> batchComponents_;
    int batchDepth_ = 0;

    Scheduler scheduler_;

    std::vector<BuildEntry> buildList_;
    std::vector<SceneOverride> nextOverrides_;
    PendingLoad pendingLoad_;
    struct FinishingLoad {
        bool due = false;
        std::shared_ptr<AsyncOperation> operation;  // null for a plain load
    };
    FinishingLoad finishing_;
    std::function<void(const Scene&)> sceneActivated_;
    bool loadPending_ = false;

    double gameTime_ = 0, realTime_ = 0, unscaledTime_ = 0, fixedAccumulator_ = 0;
    // Fixed time is fixedTimeBase_ + fixedSteps_ * fixedStepOfCount_.
    double fixedTimeBase_ = 0, fixedStepOfCount_ = 0;
    int64_t fixedSteps_ = 0;
};

}  // namespace sq
