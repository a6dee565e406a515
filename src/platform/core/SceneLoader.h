#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/SceneManager.h"

namespace sq {

class Component;
class Engine;
class GameObject;
class Scene;

// The engine's scenes and the changes between them: the build list, the load
// asked for and not yet applied, building a new scene, tearing down the old
// one and the objects destroyed at once, and moves of objects between scenes
// (DontDestroyOnLoad).
//
// A load is asked for at any time (SceneManager::LoadScene) and applied at
// the start of a frame, never under a running callback. Applying it:
//  1. builds the whole new scene inside a deferred-lifecycle scope (see
//     Engine::DeferredLifecycle), so nothing runs while it is half made and
//     a broken file leaves the old scene as it was;
//  2. tears down the old active scene outside that scope: its OnDisable and
//     OnDestroy act on the objects kept across loads at once;
//  3. makes the new scene active and closes the scope, which awakens and
//     enables its objects in creation order;
//  4. after that frame's Starts, runs the modules' load work
//     (Subsystem::LoadWork, the navigation bake) to its end, and only then
//     ends the load's operation.
// The scene file reader is not known here: SceneManager::SetFileLoader
// installs it, so the core reads no file format.
class SceneLoader {
public:
    explicit SceneLoader(Engine& engine);
    ~SceneLoader();
    SceneLoader(const SceneLoader&) = delete;
    SceneLoader& operator=(const SceneLoader&) = delete;

    // The active scene, the one that outlives loads, and the hidden one that
    // holds templates loaded by name.
    Scene& active() const { return *active_; }
    Scene& persistent() const { return *persistent_; }
    Scene& templates() const { return *templates_; }
    // The scenes game code sees: the active one, then the one kept across loads.
    std::array<Scene*, 2> loaded() const { return {active_, persistent_}; }
    // Where new objects go: the scene being built, else the active one.
    Scene& target() const { return building_ ? *building_ : *active_; }
    // New objects go to `scene` (null: the active one) without it being
    // activated; templates are built this way.
    void BuildInto(Scene* scene) { building_ = scene; }
    Scene* building() const { return building_; }

    // Told of every scene activation (the console prints it).
    void SetActivatedListener(std::function<void(const Scene&)> listener) { activated_ = std::move(listener); }

    void SetBuildList(std::vector<BuildEntry> entries) { buildList_ = std::move(entries); }
    const std::vector<BuildEntry>& buildList() const { return buildList_; }
    // -1 when no scene of the build list has that name.
    int IndexOf(std::string_view name) const;
    // Field values for the next load only.
    void SetNextOverrides(std::vector<SceneOverride> overrides) { nextOverrides_ = std::move(overrides); }

    // Asks for a load, applied at the start of the next frame. The newest
    // request wins: an operation it replaces ends with an error, as does one
    // for an index outside the build list.
    void Request(int buildIndex, std::shared_ptr<AsyncOperation> operation);
    bool loadPending() const { return pending_.has; }
    // The frame's step: an asynchronous load advances, a due one is applied.
    void ApplyPending();
    // After the frame's Starts: the load work of a scene applied this frame.
    void FinishLoad();

    // Destroys an object with its subtree, or one component, at once: every
    // OnDisable and OnDestroy, then the memory.
    void Destroy(GameObject& object);
    void Destroy(Component& component);
    // Moves a root object and its subtree to another scene. An object being
    // destroyed stays where it is (its scene frees it).
    void Move(GameObject& root, Scene& to);
    // Tears down every scene (the engine shutting down).
    void DestroyAll();

private:
    struct Pending {
        bool has = false;
        int buildIndex = -1;
        std::shared_ptr<AsyncOperation> operation;  // null for a plain load
        std::vector<SceneOverride> overrides;
    };

    bool LoadNow(int buildIndex, const std::vector<SceneOverride>& overrides);
    bool BuildScene(const BuildEntry& entry, const std::vector<SceneOverride>& overrides, std::string& error);
    void DestroyScene(Scene& scene);
    // The callbacks of a teardown: OnDestroy of each component not yet dying.
    void RunOnDestroy(GameObject& object);
    // Tells the subsystems that a teardown walk is over (Subsystem::AfterTeardown).
    void AfterTeardown();

    Engine& engine_;
    std::unique_ptr<Scene> persistentOwned_, templatesOwned_, activeOwned_;
    Scene* active_ = nullptr;
    Scene* persistent_ = nullptr;
    Scene* templates_ = nullptr;
    Scene* building_ = nullptr;

    std::vector<BuildEntry> buildList_;
    std::vector<SceneOverride> nextOverrides_;
    Pending pending_;
    struct Finishing {
        bool due = false;
        std::shared_ptr<AsyncOperation> operation;  // null for a plain load
    };
    Finishing finishing_;
    std::function<void(const Scene&)> activated_;
};

}  // namespace sq
