#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Coroutine.h"
#include "platform/core/FrameSteps.h"
#include "platform/core/Ref.h"
#include "platform/core/Scheduler.h"
#include "platform/core/SceneLoader.h"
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

    // Scenes and the loads between them.
    SceneLoader& scenes() { return loader_; }
    const SceneLoader& scenes() const { return loader_; }
    Scene& activeScene() const { return loader_.active(); }
    Scene& persistentScene() const { return loader_.persistent(); }
    Scene& templateScene() const { return loader_.templates(); }
    std::array<Scene*, 2> loadedScenes() const { return loader_.loaded(); }
    Scene& targetScene() const { return loader_.target(); }

    // A deferred-lifecycle scope. While one is open, components that are
    // created, or whose object is activated, before they ever woke get no
    // Awake and no OnEnable; closing the outermost scope awakens and enables
    // them in creation order (those whose object is inactive or destroyed by
    // then are skipped). Everything made inside can be wired first (fields,
    // references, parents), so no Awake sees a half-made group: a scene load
    // builds the whole scene in one, Instantiate copies a prefab in one.
    // Components already awake switch on and off at once inside a scope.
    // Scopes nest; only the outermost one wakes anything. A scope left open
    // by an early return closes when it goes out of scope.
    class DeferredLifecycle {
    public:
        explicit DeferredLifecycle(Engine& engine = Engine::current());
        ~DeferredLifecycle();
        DeferredLifecycle(const DeferredLifecycle&) = delete;
        DeferredLifecycle& operator=(const DeferredLifecycle&) = delete;
        // Awakens and enables what waited (when this is the outermost scope).
        void Close();
        // Closes without ever running the components made inside: they stay
        // asleep for good (templates, a scene that failed to build).
        void Discard();

    private:
        Engine& engine_;
        size_t mark_;
        bool open_ = true;
    };

    // Components alive, for tests and the console.
    size_t componentCount() const;

    // Timed sequences, delayed calls and removals.
    Scheduler& scheduler() { return scheduler_; }

    // Game and real time as the scheduler counts them (doubles: no drift over a long run).
    double gameTime() const { return gameTime_; }
    double realTime() const { return realTime_; }

    // Where the last frame's time went, step by step.
    const FrameStepTimes& lastFrameSteps() const { return steps_; }

private:
    // The object model drives its own lifecycle through these; the scene
    // loader tears objects down with them.
    friend class Component;
    friend class GameObject;
    friend class SceneLoader;

    // Makes the preference writes so far survive a power loss (when a store is attached).
    void SavePreferences();

    // Lifecycle.
    void Register(Component& c);
    void Activate(GameObject& root);
    void Deactivate(GameObject& root);
    void EnableComponent(Component& c);
    void DisableComponent(Component& c);
    bool deferring() const { return deferredDepth_ > 0; }
    // A teardown during a load runs outside the open scope and back.
    struct HeldDeferred {
        int depth;
        std::vector<Ref<Component>> components;
    };
    HeldDeferred SuspendDeferred();
    void ResumeDeferred(HeldDeferred held);
    void CloseDeferred();
    void DiscardDeferred(size_t mark);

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
    void Compact();

    EngineOptions options_;
    InputState input_;
    std::array<std::unique_ptr<Subsystem>, static_cast<size_t>(SubsystemSlot::Count)> subsystems_;

    std::array<DispatchList, kListCount> lists_;
    std::vector<Component*> pendingStart_, startBuffer_;
    std::vector<Ref<Component>> deferredComponents_;
    int deferredDepth_ = 0;

    Scheduler scheduler_;
    SceneLoader loader_{*this};

    double gameTime_ = 0, realTime_ = 0, unscaledTime_ = 0, fixedAccumulator_ = 0;
    FrameStepTimes steps_;
    // Fixed time is fixedTimeBase_ + fixedSteps_ * fixedStepOfCount_.
    double fixedTimeBase_ = 0, fixedStepOfCount_ = 0;
    int64_t fixedSteps_ = 0;
};

}  // namespace sq
