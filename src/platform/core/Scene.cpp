/*
 * Owns objects in slots whose index each object also records. Take empties slots and counts them
 * as holes; CompactIfSparse later closes them and rewrites the recorded indices, keeping order.
 */
#include "platform/core/Scene.h"

#include <algorithm>
#include <cassert>

#include "platform/core/GameObject.h"

namespace sq {

Scene::Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}

Scene::~Scene()
{
    roots_.clear();
    // Destroys the newest first; clear() would leave the order unspecified.
    while (!objects_.empty())
        objects_.pop_back();
}

void Scene::Add(std::unique_ptr<GameObject> object)
{
    object->sceneIndex_ = objects_.size();
    objects_.push_back(std::move(object));
}

std::vector<std::unique_ptr<GameObject>> Scene::Take(std::vector<GameObject*>& objects)
{
    std::sort(objects.begin(), objects.end(),
              [](const GameObject* a, const GameObject* b) { return a->sceneIndex_ < b->sceneIndex_; });
    std::vector<std::unique_ptr<GameObject>> taken;
    taken.reserve(objects.size());
    for (GameObject* go : objects) {
        assert(go->scene_ == this && objects_[go->sceneIndex_].get() == go);
        taken.push_back(std::move(objects_[go->sceneIndex_]));
    }
    // Each object must be listed once, or its hole is counted twice.
    holes_ += objects.size();
    return taken;
}

void Scene::CompactIfSparse()
{
    // Of 10 slots, 5 holes wait and 6 compact. A walk by index would lose its place if slots
    // moved.
    if (walks_ > 0 || holes_ * 2 <= objects_.size()) return;
    size_t kept = 0;
    for (size_t at = 0; at < objects_.size(); ++at) {
        if (!objects_[at]) continue;
        if (kept != at) objects_[kept] = std::move(objects_[at]);
        objects_[kept]->sceneIndex_ = kept;
        ++kept;
    }
    objects_.resize(kept);
    holes_ = 0;
}

}  // namespace sq
