/*
 * Gives virtual cameras their registration, their inherited targets and the storing of their
 * results. VirtualCamera and FreeLookCamera start an update from OwnState and end it with Publish,
 * which keeps the state for the brain and moves the object. The next OwnState therefore starts
 * from the place last published.
 */
#include "platform/cameras/VirtualCameraBase.h"

#include "platform/cameras/CameraSystem.h"
#include "platform/core/GameObject.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

void VirtualCameraBase::Reflect(Reflector& r)
{
    r.Field("priority", &VirtualCameraBase::priority);
    r.Field("follow", &VirtualCameraBase::follow);
    r.Field("lookAt", &VirtualCameraBase::lookAt);
    r.Field("lens", &VirtualCameraBase::lens);
}

void VirtualCameraBase::OnEnable()
{
    activationStamp_ = CameraSystem::current().Register(*this);
    // Gives state() the object's present place before the first update, not the default or one
    // left from an earlier enabling.
    state_ = OwnState();
}

void VirtualCameraBase::OnDisable()
{
    CameraSystem::current().Unregister(*this);
}

VirtualCameraBase* VirtualCameraBase::parentCamera() const
{
    // The walk starts at the parent, so a camera never finds itself, and the nearest one above
    // wins.
    for (Transform* t = transform().parent(); t; t = t->parent()) {
        if (auto* c = t->gameObject().GetComponent<VirtualCameraBase>()) return c;
    }
    return nullptr;
}

Transform* VirtualCameraBase::effectiveFollow() const
{
    if (Transform* f = follow.get()) return f;
    VirtualCameraBase* parent = parentCamera();
    // The search climbs until a camera has a target of its own. Follow and look-at are searched
    // separately, so they may come from different cameras.
    return parent ? parent->effectiveFollow() : nullptr;
}

Transform* VirtualCameraBase::effectiveLookAt() const
{
    if (Transform* l = lookAt.get()) return l;
    VirtualCameraBase* parent = parentCamera();
    return parent ? parent->effectiveLookAt() : nullptr;
}

void VirtualCameraBase::OnTransitionFromCamera(VirtualCameraBase*) {}

CameraState VirtualCameraBase::OwnState() const
{
    CameraState s;
    s.position = transform().position();
    s.rotation = transform().rotation();
    s.lens = lens;
    return s;
}

void VirtualCameraBase::Publish(const CameraState& s)
{
    state_ = s;
    transform().SetPositionAndRotation(s.position, s.rotation);
}

Quaternion VirtualCameraBase::Aim(const Vector3& from, const Vector3& target, const Quaternion& fallback)
{
    const Vector3 d = target - from;
    // Closer than 0.0001 units (squared, 1e-8) there is no usable direction to look along.
    if (d.sqrMagnitude() < 1e-8f) return fallback;
    return Quaternion::LookRotation(d);
}

}  // namespace sq
