#include "platform/core/Scene.h"

#include "platform/core/GameObject.h"

namespace sq {

Scene::Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}

Scene::~Scene()
{
    roots_.clear();
    while (!objects_.empty())
        objects_.pop_back();
}

}  // namespace sq
