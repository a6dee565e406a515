/*
 * Places a camera at an offset from its follow target and then aims it from that new position.
 */
#include "platform/cameras/VirtualCamera.h"

#include "platform/reflect/TypeInfo.h"

namespace sq {

void ReflectEnum(EnumReflector& r, BindingMode*)
{
    r.Value("WorldSpace", BindingMode::WorldSpace);
    r.Value("LockToTarget", BindingMode::LockToTarget);
}

void VirtualCamera::Reflect(Reflector& r)
{
    r.Base<VirtualCameraBase>();
    r.Field("followOffset", &VirtualCamera::followOffset);
    r.Field("bindingMode", &VirtualCamera::bindingMode);
}

void VirtualCamera::UpdateCameraState(float)
{
    CameraState s = OwnState();
    if (Transform* f = effectiveFollow()) {
        // For a target turned 90 degrees about y, the offset (0, 0, -10) becomes (-10, 0, 0) when
        // locked to it and stays unchanged in world space.
        const Vector3 offset =
            bindingMode == BindingMode::LockToTarget ? f->rotation() * followOffset : followOffset;
        s.position = f->position() + offset;
    }
    if (Transform* l = effectiveLookAt()) s.rotation = Aim(s.position, l->position(), s.rotation);
    Publish(s);
}

}  // namespace sq
