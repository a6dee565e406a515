#pragma once

#include "platform/cameras/LensSettings.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Vector3.h"

namespace sq {

// Where a virtual camera would put the camera this frame, and its lens.
struct CameraState {
    Vector3 position;
    Quaternion rotation = Quaternion::identity();
    LensSettings lens;

    // `t` already eased; 0 gives `a`, 1 gives `b`.
    static CameraState Lerp(const CameraState& a, const CameraState& b, float t);
};

}  // namespace sq
