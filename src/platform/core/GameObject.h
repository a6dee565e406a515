#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Vector3.h"

namespace sq {

class Reflector;
class Scene;
class Transform;
class TypeInfo;

// A node of the scene: a name, a tag, a layer, an active flag, a transform
// and the components attached to it. Game objects are owned by their scene;
// game code holds them through `Ref<GameObject>` or plain references for the
// length of a call.
class GameObject final : public Object {
public:
    // Makes a new active object in the scene being built or the active scene.
    static GameObject& Create(std::string name = "GameObject", Transform* parent = nullptr);

    ~GameObject() override;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    Transform& transform() const { return *transform_; }
    Scene& scene() const { return *scene_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool value);
    bool CompareTag(std::string_view t) const { return tag == t; }

    template <class T>
    T& AddComponent();
    // By reflected type, as the scene loader and the console add them.
    Component& AddComponent(const TypeInfo& type);

    template <class T>
    T* GetComponent() const;
    Component* GetComponent(const TypeInfo& type) const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // The first active object with that name (objects of every loaded scene).
    static GameObject* Find(std::string_view name);
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);
    template <class T>
    static T* FindObjectOfType(bool includeInactive = false);
    template <class T>
    static std::vector<T*> FindObjectsOfType(bool includeInactive = false);

    // Every live object of every loaded scene, in scene order then creation order.
    static std::vector<GameObject*> AllObjects();

    // The path from the scene root, "/Canvas/Menu/Play".
    std::string path() const;

    // Members the console and inspectors reach by name (`gameObject.activeSelf`).
    static void Reflect(Reflector& r);

private:
    friend class Engine;
    friend class Scene;
    friend class SceneLoader;
    friend class Transform;
    GameObject(std::string name, Scene& scene);

    void AttachComponent(std::unique_ptr<Component> component, const TypeInfo& type);
    void RefreshActiveInHierarchy();

    Scene* scene_;
    size_t sceneIndex_ = 0;  // its slot in scene_->objects_
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroying_ = false;
};

// Copies a template's object tree, components and field values; references
// inside the copied tree point at the copies.
GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr);
GameObject& Instantiate(const GameObject& original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);
template <class T>
T& Instantiate(const T& componentOfTemplate, const Vector3& position, const Quaternion& rotation,
               Transform* parent = nullptr);

// Removal is deferred to the end of the frame; with a delay, after that many
// seconds of game time.
void Destroy(Object& object, float delaySeconds = 0);
void Destroy(Object* object, float delaySeconds = 0);
void DestroyImmediate(Object& object);
// Moves the object's root into the scene that outlives scene loads.
void DontDestroyOnLoad(GameObject& object);

}  // namespace sq

#include "platform/core/Transform.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

template <class T>
T& GameObject::AddComponent()
{
    static_assert(std::is_base_of_v<Component, T>);
    auto owned = std::make_unique<T>();
    T& ref = *owned;
    AttachComponent(std::move(owned), TypeOf<T>());
    return ref;
}

template <class T>
T* GameObject::GetComponent() const
{
    for (const auto& c : components_) {
        if (c->destroying_) continue;
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
}

template <class T>
T* Component::GetComponent() const
{
    return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const
{
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (int i = 0; i < transform_->childCount(); ++i) {
        if (T* t = transform_->GetChild(i).gameObject().template GetComponentInChildren<T>(includeInactive))
            return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const
{
    std::vector<T*> out;
    std::vector<const GameObject*> stack{this};
    // Depth-first in child order, as the hierarchy reads top to bottom.
    while (!stack.empty()) {
        const GameObject* go = stack.back();
        stack.pop_back();
        if (!includeInactive && !go->activeInHierarchy_) continue;
        for (const auto& c : go->components_) {
            if (c->destroying_) continue;
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        }
        for (int i = go->transform_->childCount() - 1; i >= 0; --i) {
            stack.push_back(&go->transform_->GetChild(i).gameObject());
        }
    }
    return out;
}

template <class T>
T* GameObject::GetComponentInParent() const
{
    for (Transform* t = transform_; t; t = t->parent()) {
        if (T* c = t->gameObject().template GetComponent<T>()) return c;
    }
    return nullptr;
}

template <class T>
T* GameObject::FindObjectOfType(bool includeInactive)
{
    for (GameObject* go : AllObjects()) {
        if (!includeInactive && !go->activeInHierarchy_) continue;
        if (T* t = go->GetComponent<T>()) {
            if (includeInactive || t->enabled()) return t;
        }
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::FindObjectsOfType(bool includeInactive)
{
    std::vector<T*> out;
    for (GameObject* go : AllObjects()) {
        if (!includeInactive && !go->activeInHierarchy_) continue;
        for (const auto& c : go->components_) {
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_) out.push_back(t);
        }
    }
    return out;
}

template <class T>
T& Instantiate(const T& componentOfTemplate, const Vector3& position, const Quaternion& rotation,
               Transform* parent)
{
    const GameObject& original = componentOfTemplate.gameObject();
    GameObject& copy = Instantiate(original, position, rotation, parent);
    // The same component on the copy: same type, same place in the list.
    const auto& from = original.components();
    for (size_t i = 0; i < from.size(); ++i) {
        if (from[i].get() == &componentOfTemplate) return static_cast<T&>(*copy.components()[i]);
    }
    return *copy.GetComponent<T>();
}

}  // namespace sq
