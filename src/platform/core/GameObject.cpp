/*
 * Builds game objects, attaches their components, searches loaded scenes and routes removal
 * requests. Create hands ownership to a scene first, then wires the transform by hand, links the
 * parent and derives the active state. Later components go through AttachComponent, which
 * registers them with the engine and may run Awake at once. SetActive and RefreshActiveInHierarchy
 * only decide whether the effective state changes; the engine carries the switch out. Searches
 * skip objects already marked as being destroyed, since those stay in their scene's list for a
 * while.
 */
#include "platform/core/GameObject.h"

#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/MainThread.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

GameObject::GameObject(std::string n, Scene& scene) : name(std::move(n)), scene_(&scene) {}

// A vector's own destructor promises no element order, hence the explicit loop. Create pushes the
// transform first, so it outlives the other components here.
GameObject::~GameObject()
{
    // Components go in reverse order, the transform last.
    while (!components_.empty())
        components_.pop_back();
}

GameObject& GameObject::Create(std::string name, Transform* parent)
{
    MainThread::Check("GameObject::Create");
    Engine& e = Engine::current();
    // A parent being destroyed is about to free its subtree; the new object
    // (an effect spawned by a death, say) starts at the parent's place as a
    // root of its scene instead.
    Vector3 position;
    Quaternion rotation;
    const bool dyingParent = parent && parent->gameObject().destroying_;
    if (dyingParent) {
        Debug::LogWarning(name + " was made a root object: its parent " + parent->gameObject().name +
                              " is being destroyed",
                          &parent->gameObject());
        position = parent->position();
        rotation = parent->rotation();
    }
    // The scene is read before the parent is cleared below, so an object orphaned by a dying
    // parent still lands in that parent's scene.
    Scene& scene = parent ? parent->gameObject().scene() : e.targetScene();
    if (dyingParent) parent = nullptr;
    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<GameObject> owned(new GameObject(std::move(name), scene));
    // Moving the owner leaves the object at the same address, so this reference stays good after
    // the scene takes it.
    GameObject& go = *owned;
    scene.Add(std::move(owned));

    // The transform bypasses AttachComponent, so it is neither registered with the engine nor
    // given an Awake call here. It points to itself as its own transform.
    auto transform = std::make_unique<Transform>();
    transform->gameObject_ = &go;
    transform->transform_ = transform.get();
    transform->type_ = &TypeOf<Transform>();
    go.transform_ = transform.get();
    go.components_.push_back(std::move(transform));

    if (parent) {
        go.transform_->parent_ = parent;
        parent->children_.push_back(go.transform_);
    } else {
        scene.roots_.push_back(&go);
    }
    // activeSelf_ starts true, so only the parent can make a new object inactive.
    go.activeInHierarchy_ = !parent || parent->gameObject().activeInHierarchy_;
    // The saved world pose is applied last, once the transform is in place as a root.
    if (dyingParent) {
        go.transform_->setPosition(position);
        go.transform_->setRotation(rotation);
    }
    return go;
}

void GameObject::AttachComponent(std::unique_ptr<Component> component, const TypeInfo& type)
{
    MainThread::Check("GameObject::AddComponent");
    Component& c = *component;
    // These links must be set before Register and Awake, because Awake may already use the owner,
    // the transform or the type.
    c.gameObject_ = this;
    c.transform_ = transform_;
    c.type_ = &type;
    components_.push_back(std::move(component));
    Engine& e = Engine::current();
    e.Register(c);
    // While the engine is deferring, or the object is inactive, the component is only attached and
    // registered; Awake does not run here.
    if (e.deferring() || !activeInHierarchy_) return;
    c.awoken_ = true;
    c.Awake();
    // Awake is arbitrary code: it may have disabled the component, enabled it already, deactivated
    // the object or begun its destruction, so everything is tested again afterwards.
    if (c.enabled_ && !c.onEnabled_ && activeInHierarchy_ && !c.destroying_) e.EnableComponent(c);
}

Component& GameObject::AddComponent(const TypeInfo& type)
{
    // The return type is a reference and cannot signal failure by null. A type that cannot be
    // created is logged and the caller gets the transform instead, so the result is not
    // necessarily of the requested type.
    if (!type.isComponent || !type.create) {
        Debug::LogError("Cannot add component of type " + type.name, this);
        return *transform_;
    }
    std::unique_ptr<Component> owned(type.create());
    Component& c = *owned;
    AttachComponent(std::move(owned), type);
    return c;
}

Component* GameObject::GetComponent(const TypeInfo& type) const
{
    for (const auto& c : components_) {
        // Components are tried in attachment order and the first match wins. A type without a
        // matches function finds nothing.
        if (!c->destroying_ && type.matches && type.matches(*c)) return c.get();
    }
    return nullptr;
}

void GameObject::SetActive(bool value)
{
    MainThread::Check("GameObject::SetActive");
    if (activeSelf_ == value) return;
    activeSelf_ = value;
    Transform* parent = transform_->parent();
    const bool parentActive = !parent || parent->gameObject().activeInHierarchy_;
    // Under an inactive parent only the object's own flag changes, as its effective state is false
    // either way. The stored flag counts once RefreshActiveInHierarchy recomputes the state.
    if (!parentActive || destroying_) return;
    Engine& e = Engine::current();
    if (value) {
        e.Activate(*this);
    } else {
        e.Deactivate(*this);
    }
}

void GameObject::RefreshActiveInHierarchy()
{
    Transform* parent = transform_->parent();
    // Recomputes the state from the own flag and the parent's. For example, an object with its own
    // flag on that sits under an inactive parent should be inactive, so a stored true leads to
    // Deactivate.
    const bool should = activeSelf_ && (!parent || parent->gameObject().activeInHierarchy_);
    if (should == activeInHierarchy_) return;
    Engine& e = Engine::current();
    if (should) {
        e.Activate(*this);
    } else {
        e.Deactivate(*this);
    }
}

std::vector<GameObject*> GameObject::AllObjects()
{
    std::vector<GameObject*> out;
    for (Scene* s : Engine::current().loadedScenes()) {
        for (const auto& go : s->objects()) {
            // A scene's list can hold empty slots, so the pointer is tested before use.
            if (go && !go->destroying_) out.push_back(go.get());
        }
    }
    return out;
}

GameObject* GameObject::Find(std::string_view n)
{
    for (Scene* s : Engine::current().loadedScenes()) {
        for (const auto& go : s->objects()) {
            // Inactive objects are not found by name; with duplicates, the first in scene order
            // wins.
            if (go && go->activeInHierarchy_ && !go->destroying_ && go->name == n) return go.get();
        }
    }
    return nullptr;
}

GameObject* GameObject::FindWithTag(std::string_view t)
{
    for (Scene* s : Engine::current().loadedScenes()) {
        for (const auto& go : s->objects()) {
            if (go && go->activeInHierarchy_ && !go->destroying_ && go->tag == t) return go.get();
        }
    }
    return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view t)
{
    std::vector<GameObject*> out;
    for (Scene* s : Engine::current().loadedScenes()) {
        for (const auto& go : s->objects()) {
            if (go && go->activeInHierarchy_ && !go->destroying_ && go->tag == t) out.push_back(go.get());
        }
    }
    return out;
}

std::string GameObject::path() const
{
    std::string p = "/" + name;
    // Walks upward and prepends each ancestor: "/Play" becomes "/Menu/Play", then
    // "/Canvas/Menu/Play".
    for (Transform* t = transform_->parent(); t; t = t->parent())
        p = "/" + t->gameObject().name + p;
    return p;
}

void Destroy(Object* object, float delaySeconds)
{
    if (object) Destroy(*object, delaySeconds);
}

void Destroy(Object& object, float delaySeconds)
{
    MainThread::Check("Destroy");
    Engine& e = Engine::current();
    if (delaySeconds > 0) {
        // The delay becomes an absolute game time: 3 seconds requested at 12 is scheduled for 15.
        // Zero or negative delays take the end-of-frame branch.
        e.scheduler().DestroyLater(object, e.gameTime() + delaySeconds);
    } else {
        e.scheduler().DestroyAtEndOfFrame(object);
    }
}

void DestroyImmediate(Object& object)
{
    MainThread::Check("DestroyImmediate");
    Engine& e = Engine::current();
    if (auto* go = dynamic_cast<GameObject*>(&object)) {
        e.scenes().Destroy(*go);
    } else if (auto* c = dynamic_cast<Component*>(&object)) {
        // The owner keeps a raw pointer to its transform and dereferences it unchecked, so the
        // transform cannot be removed alone. Objects that are neither game objects nor components
        // are ignored.
        if (dynamic_cast<Transform*>(c)) {
            Debug::LogError("Can't destroy Transform component of " + c->gameObject().name +
                            ". Destroy the game object instead.");
            return;
        }
        e.scenes().Destroy(*c);
    }
}

void DontDestroyOnLoad(GameObject& object)
{
    Engine& e = Engine::current();
    GameObject& root = object.transform().root().gameObject();
    e.scenes().Move(root, e.persistentScene());
}

}  // namespace sq

namespace sq {

void GameObject::Reflect(Reflector& r)
{
    r.Field("name", &GameObject::name);
    r.Field("tag", &GameObject::tag);
    r.Field("layer", &GameObject::layer);
    // Writes go through SetActive so the effective state follows; activeInHierarchy is derived and
    // therefore read-only.
    r.Property("activeSelf", &GameObject::activeSelf, &GameObject::SetActive);
    r.ReadOnly("activeInHierarchy", &GameObject::activeInHierarchy);
}

}  // namespace sq
