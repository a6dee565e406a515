#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Coroutine.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"

namespace sq {

class GameObject;
class Transform;
class TypeInfo;
class Collider;
class Collision;
class ControllerColliderHit;

// A behaviour attached to a game object. The engine calls the lifecycle hooks
// below in the order of the frame; every call within one phase runs in the
// order the components were created (dispatch order, see Engine).
class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject& gameObject() const { return *gameObject_; }
    // Kept beside the object: hot loops reach a component's transform without
    // first loading its object (thousands of parts in scattered memory).
    Transform& transform() const { return *transform_; }
    bool attached() const { return gameObject_ != nullptr; }

    // Components made with `new` and never attached (a record-like use of a
    // component class) have no object; everything here then does nothing.
    bool enabled() const { return enabled_; }
    void setEnabled(bool value);
    bool isActiveAndEnabled() const;

    // The reflected type of this component (fields and operations by name).
    // A component made with `new` and never attached finds its type by its
    // C++ type among the registered ones.
    const TypeInfo& type() const;

    template <class T>
    T* GetComponent() const;

    // Lifecycle.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationFocus(bool /*hasFocus*/) {}

    // Physics callbacks (fixed step, after the simulation step).
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerStay(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnCollisionEnter(Collision& /*collision*/) {}
    virtual void OnControllerColliderHit(ControllerColliderHit& /*hit*/) {}
    virtual void OnParticleCollision(GameObject& /*other*/) {}

    // Timed sequences run by this component. They stop when this object is
    // deactivated or destroyed, not when the component is disabled.
    void StartCoroutine(Coroutine sequence);
    void StopAllCoroutines();

    // Delayed calls of this component's reflected operations, by name. They
    // count game time and keep running while the component is disabled.
    void Invoke(std::string_view operation, float delay);
    void InvokeRepeating(std::string_view operation, float delay, float repeatRate);
    void CancelInvoke();
    void CancelInvoke(std::string_view operation);
    bool IsInvoking() const;
    bool IsInvoking(std::string_view operation) const;

private:
    friend class GameObject;
    friend class Engine;
    friend class SceneLoader;

    GameObject* gameObject_ = nullptr;
    Transform* transform_ = nullptr;  // the object's, which it keeps for life
    mutable const TypeInfo* type_ = nullptr;
    uint32_t slots_[4] = {UINT32_MAX, UINT32_MAX, UINT32_MAX,
                          UINT32_MAX};  // places in the engine's dispatch lists
    bool enabled_ = true;
    bool awoken_ = false;
    bool onEnabled_ = false;  // OnEnable ran and OnDisable has not yet
    bool started_ = false;
    bool startQueued_ = false;
    bool destroying_ = false;
};

}  // namespace sq
