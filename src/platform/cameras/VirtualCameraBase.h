#pragma once

#include <cstdint>

#include "platform/cameras/CameraState.h"
#include "platform/cameras/LensSettings.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"

namespace sq {

class Reflector;

// A virtual camera: a way of placing the real one. The brain on the main
// camera follows the enabled one on an active object with the highest
// priority (ties: the one enabled last), so cameras are switched by
// activating their objects or changing priorities. A virtual camera under
// another (a blend list's children) is driven by that one instead, and
// takes the follow and look-at targets from it when it has none of its own.
class VirtualCameraBase : public Component {
public:
    int32_t priority = 10;
    Ref<Transform> follow;  // what it moves with
    Ref<Transform> lookAt;  // what it aims at
    LensSettings lens;

    static void Reflect(Reflector& r);

    void OnEnable() override;
    void OnDisable() override;

    // The virtual camera it sits under, or null for one the brain may choose.
    VirtualCameraBase* parentCamera() const;
    Transform* effectiveFollow() const;
    Transform* effectiveLookAt() const;

    // Works out this frame's state (`dt`: the brain's delta) and moves its
    // own transform there, as a placed camera would stand.
    virtual void UpdateCameraState(float dt) = 0;
    const CameraState& state() const { return state_; }
    // The brain is about to go to this camera (from `from`, or from none).
    virtual void OnTransitionFromCamera(VirtualCameraBase* from);

    uint64_t activationStamp() const { return activationStamp_; }

protected:
    // Its own transform as a state: the start of every calculation.
    CameraState OwnState() const;
    // Stores the state and moves the transform there.
    void Publish(const CameraState& s);
    // A rotation that aims from `from` at `target`, or `fallback` when they coincide.
    static Quaternion Aim(const Vector3& from, const Vector3& target, const Quaternion& fallback);

    CameraState state_;

private:
    uint64_t activationStamp_ = 0;
};

}  // namespace sq
