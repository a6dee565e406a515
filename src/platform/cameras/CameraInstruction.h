#pragma once

#include "platform/cameras/CameraBlendDefinition.h"
#include "platform/core/Ref.h"

namespace sq {

class Reflector;
class VirtualCameraBase;

// One step of a blend list: blend to `camera`, then hold it for `hold` seconds.
struct CameraInstruction {
    Ref<VirtualCameraBase> camera;
    float hold = 2;
    CameraBlendDefinition blend;

    static void Reflect(Reflector& r);
};

}  // namespace sq
