/*
 * Mixes two camera states, position, rotation and lens together, into the view shown during a
 * blend.
 */
#include "platform/cameras/CameraState.h"

#include "platform/core/Mathf.h"

namespace sq {

CameraState CameraState::Lerp(const CameraState& a, const CameraState& b, float t)
{
    CameraState s;
    s.position = Vector3::LerpUnclamped(a.position, b.position, t);
    s.rotation = Quaternion::Slerp(a.rotation, b.rotation, t);
    // Not clamped, so t must already be in 0..1: from 60 to 40 degrees, t = 0.25 gives 55.
    s.lens.fieldOfView = Mathf::LerpUnclamped(a.lens.fieldOfView, b.lens.fieldOfView, t);
    s.lens.nearClipPlane = Mathf::LerpUnclamped(a.lens.nearClipPlane, b.lens.nearClipPlane, t);
    s.lens.farClipPlane = Mathf::LerpUnclamped(a.lens.farClipPlane, b.lens.farClipPlane, t);
    return s;
}

}  // namespace sq
