#include "platform/core/SceneLoader.h"

#include <algorithm>
#include <exception>

#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/MainThread.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"

namespace sq {

namespace {
void CollectSubtree(GameObject& go, std::vector<GameObject*>& out)
{
    out.push_back(&go);
    for (Transform* child : go.transform().children())
        CollectSubtree(child->gameObject(), out);
}

// Frees children before parents, so that no destructor finds a freed parent.
void FreeBackwards(std::vector<std::unique_ptr<GameObject>>& objects)
{
    while (!objects.empty())
        objects.pop_back();
}
}  // namespace

SceneLoader::SceneLoader(Engine& engine) : engine_(engine)
{
    persistentOwned_ = std::make_unique<Scene>("DontDestroyOnLoad", -1);
    templatesOwned_ = std::make_unique<Scene>("Templates", -1);
    activeOwned_ = std::make_unique<Scene>("Untitled", -1);
    persistent_ = persistentOwned_.get();
    templates_ = templatesOwned_.get();
    active_ = activeOwned_.get();
}

SceneLoader::~SceneLoader() = default;

int SceneLoader::IndexOf(std::string_view name) const
{
    for (size_t i = 0; i < buildList_.size(); ++i) {
        if (buildList_[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

// ---------------------------------------------------------------------------
// Loads

void SceneLoader::Request(int buildIndex, std::shared_ptr<AsyncOperation> op)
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
    if (pending_.has && pending_.operation) {
        const std::string why = "Scene load of \"" + buildList_[static_cast<size_t>(pending_.buildIndex)].name +
                                "\" was replaced by a load of \"" + buildList_[static_cast<size_t>(buildIndex)].name +
                                "\"";
        Debug::LogWarning(why);
        pending_.operation->Finish(why);
    }
    pending_.has = true;
    pending_.buildIndex = buildIndex;
    pending_.operation = std::move(op);
    pending_.overrides = std::move(nextOverrides_);
    nextOverrides_.clear();
}

void SceneLoader::ApplyPending()
{
    if (!pending_.has) return;
    if (auto& op = pending_.operation) {
        // The work of an asynchronous load is spread over a few frames so
        // that a loading bar has something to show.
        if (op->progress_ < 0.9f) {
            op->progress_ = std::min(0.9f, op->progress_ + 0.3f);
            return;
        }
    }
    Pending load = std::move(pending_);
    pending_ = {};
    const bool loaded = LoadNow(load.buildIndex, load.overrides);
    if (loaded) {
        // Done once the modules' load work is (FinishLoad, after this frame's Starts).
        finishing_ = {true, std::move(load.operation)};
    } else if (load.operation) {
        load.operation->Finish("Scene \"" + buildList_[static_cast<size_t>(load.buildIndex)].name +
                               "\" could not be built");
    }
}

void SceneLoader::FinishLoad()
{
    if (!finishing_.due) return;
    std::shared_ptr<AsyncOperation> op = std::move(finishing_.operation);
    finishing_ = {};
    for (size_t slot = 0; slot < static_cast<size_t>(SubsystemSlot::Count); ++slot) {
        Subsystem* s = engine_.subsystem(static_cast<SubsystemSlot>(slot));
        for (float done = 0; s && done < 1;)
            done = s->LoadWork();
    }
    if (op) op->Finish({});
}

bool SceneLoader::BuildScene(const BuildEntry& entry, const std::vector<SceneOverride>& overrides,
                             std::string& error)
{
    // The reader reports its own errors; this only keeps a fault in it from
    // leaving the half-built scene as the target.
    try {
        if (entry.build) {
            entry.build();
            return true;
        }
        const SceneManager::FileLoader& read = SceneManager::fileLoader();
        if (!read) {
            error = "no scene file reader is installed";
            return false;
        }
        return read(engine_.options().assetsDir + "/" + entry.file, overrides, &error);
    } catch (const std::exception& e) {
        error = (entry.file.empty() ? entry.name : entry.file) + ": " + e.what();
        return false;
    }
}

bool SceneLoader::LoadNow(int buildIndex, const std::vector<SceneOverride>& overrides)
{
    const BuildEntry& entry = buildList_[static_cast<size_t>(buildIndex)];
    auto scene = std::make_unique<Scene>(entry.name, buildIndex);

    // 1. Build the whole new scene without running anything.
    Engine::DeferredLifecycle deferred(engine_);
    Scene* previousBuilding = building_;
    building_ = scene.get();
    std::string error;
    const bool ok = BuildScene(entry, overrides, error);
    building_ = previousBuilding;
    if (!ok) {
        // Nothing of it ever ran; the old scene stays active.
        deferred.Discard();
        scene->roots_.clear();
        FreeBackwards(scene->objects_);
        Debug::LogError("Scene \"" + entry.name + "\" not loaded: " + error);
        return false;
    }

    // 2. The old scene goes outside the new scene's scope: its OnDestroy and
    // OnDisable may switch kept objects on or off, and that takes effect at
    // once instead of waiting for the new scene.
    {
        auto held = engine_.SuspendDeferred();
        DestroyScene(*active_);
        engine_.ResumeDeferred(std::move(held));
    }

    // 3. The new scene becomes active and comes to life.
    activeOwned_ = std::move(scene);
    active_ = activeOwned_.get();
    if (activated_) activated_(*active_);
    deferred.Close();
    return true;
}

// ---------------------------------------------------------------------------
// Teardown

void SceneLoader::RunOnDestroy(GameObject& go)
{
    // Indexed afresh: an OnDestroy may add a component to its own object.
    for (size_t i = 0; i < go.components_.size(); ++i) {
        Component* c = go.components_[i].get();
        if (c->destroying_) continue;
        c->destroying_ = true;
        if (c->awoken_) c->OnDestroy();
        engine_.scheduler().StopSequencesOf(*c);
    }
}

void SceneLoader::AfterTeardown()
{
    for (size_t s = 0; s < static_cast<size_t>(SubsystemSlot::Count); ++s) {
        if (Subsystem* sub = engine_.subsystem(static_cast<SubsystemSlot>(s))) sub->AfterTeardown();
    }
}

void SceneLoader::Destroy(Component& c)
{
    if (c.destroying_) return;
    c.destroying_ = true;
    if (c.onEnabled_) engine_.DisableComponent(c);
    if (c.awoken_) c.OnDestroy();
    engine_.scheduler().StopSequencesOf(c);
    if (!c.attached()) return;
    auto& list = c.gameObject_->components_;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &c; });
    if (it != list.end()) list.erase(it);  // frees it
}

void SceneLoader::Destroy(GameObject& go)
{
    if (go.destroying_) return;
    std::vector<GameObject*> subtree;
    // Dying before the first OnDisable: a handler that destroys any of these
    // again, at once, does nothing while the walk below still holds them.
    CollectSubtree(go, subtree);
    for (GameObject* g : subtree)
        g->destroying_ = true;
    if (go.activeInHierarchy_) engine_.Deactivate(go);
    // OnDisable may have added children; the whole subtree is marked before
    // any OnDestroy, so that none of them can hang a new object under a part
    // of it that is about to be freed.
    subtree.clear();
    CollectSubtree(go, subtree);
    for (GameObject* g : subtree)
        g->destroying_ = true;
    for (GameObject* g : subtree)
        RunOnDestroy(*g);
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
    std::vector<std::unique_ptr<GameObject>> owned = scene.Take(subtree);
    FreeBackwards(owned);
    scene.CompactIfSparse();
}

void SceneLoader::DestroyScene(Scene& scene)
{
    // Callbacks first for the whole scene, then the memory in one sweep.
    // Everything is dying before the first OnDisable, so a handler's
    // immediate destroy of another object of the scene cannot free it
    // under the walk.
    std::vector<GameObject*> roots = scene.roots_;
    for (auto& go : scene.objects_) {
        if (go) go->destroying_ = true;
    }
    for (GameObject* root : roots) {
        if (root->activeInHierarchy_) engine_.Deactivate(*root);
    }
    // Callbacks may create objects in this scene (an effect spawned by a
    // death): the list grows under the loop, so it is indexed afresh, and
    // the newcomers are switched off and destroyed with the rest. A newcomer
    // destroyed or moved at once leaves an empty slot, which stays open until
    // the walk is over.
    ++scene.walks_;
    for (size_t at = 0; at < scene.objects_.size(); ++at) {
        GameObject* go = scene.objects_[at].get();
        if (!go) continue;
        if (go->activeInHierarchy_) engine_.Deactivate(*go);
        go->destroying_ = true;
        RunOnDestroy(*go);
    }
    --scene.walks_;
    AfterTeardown();
    scene.roots_.clear();
    FreeBackwards(scene.objects_);
    scene.holes_ = 0;
    for (size_t s = 0; s < static_cast<size_t>(SubsystemSlot::Count); ++s) {
        if (Subsystem* sub = engine_.subsystem(static_cast<SubsystemSlot>(s))) sub->SceneUnloaded();
    }
}

void SceneLoader::DestroyAll()
{
    DestroyScene(*active_);
    DestroyScene(*persistent_);
    DestroyScene(*templates_);
}

void SceneLoader::Move(GameObject& root, Scene& to)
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
    for (std::unique_ptr<GameObject>& go : from.Take(subtree)) {
        go->scene_ = &to;
        to.Add(std::move(go));
    }
    from.CompactIfSparse();
    from.roots_.erase(std::remove(from.roots_.begin(), from.roots_.end(), &root), from.roots_.end());
    to.roots_.push_back(&root);
}

}  // namespace sq
