/*
 * Moves a camera over three rings around its follow target and turns it towards what it looks at.
 * Each update advances both axes, turns their values into a position, aims from there and
 * publishes the result. Aiming comes after placing because the direction depends on the new
 * position.
 */
#include "platform/cameras/FreeLookCamera.h"

#include <cmath>

#include "platform/core/Mathf.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

void Orbit::Reflect(Reflector& r)
{
    r.Field("height", &Orbit::height);
    r.Field("radius", &Orbit::radius);
}

void FreeLookCamera::Reflect(Reflector& r)
{
    r.Base<VirtualCameraBase>();
    r.Field("xAxis", &FreeLookCamera::xAxis);
    r.Field("yAxis", &FreeLookCamera::yAxis);
    r.Field("orbits", &FreeLookCamera::orbits);
    r.Field("bindingMode", &FreeLookCamera::bindingMode);
    r.Field("lookAtOffset", &FreeLookCamera::lookAtOffset);
}

Vector3 FreeLookCamera::OrbitPosition(const Transform& target) const
{
    const float y = Mathf::Clamp01(yAxis.value);
    const Orbit& top = orbits[0];
    const Orbit& middle = orbits[1];
    const Orbit& bottom = orbits[2];
    // Each half of the axis is stretched to 0..1 between two neighbouring rings: with the default
    // orbits, y = 0.75 gives t = 0.5 between middle and top, so height 3.5 and radius 2.375.
    const float t = y >= 0.5f ? (y - 0.5f) * 2 : y * 2;
    const Orbit& lo = y >= 0.5f ? middle : bottom;
    const Orbit& hi = y >= 0.5f ? top : middle;
    const float height = Mathf::LerpUnclamped(lo.height, hi.height, t);
    const float radius = Mathf::LerpUnclamped(lo.radius, hi.radius, t);
    float heading = xAxis.value;
    // Only the target's yaw is added, so its pitch and roll do not tilt the rings.
    if (bindingMode == BindingMode::LockToTarget) heading += target.eulerAngles().y;
    // Heading 0 puts the camera behind the target, looking along world +z.
    return target.position() + Quaternion::Euler(0, heading, 0) * Vector3{0, height, -radius};
}

void FreeLookCamera::UpdateCameraState(float dt)
{
    xAxis.Update(dt);
    yAxis.Update(dt);
    CameraState s = OwnState();
    Transform* f = effectiveFollow();
    if (f) s.position = OrbitPosition(*f);
    Transform* aimAt = effectiveLookAt();
    if (!aimAt) aimAt = f;
    if (aimAt) s.rotation = Aim(s.position, aimAt->position() + lookAtOffset, s.rotation);
    Publish(s);
}

}  // namespace sq
