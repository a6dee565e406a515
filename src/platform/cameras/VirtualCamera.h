#pragma once

#include <cstdint>

#include "platform/cameras/VirtualCameraBase.h"
#include "platform/core/Vector3.h"

namespace sq {

class EnumReflector;
class Reflector;

enum class BindingMode : int32_t {
    WorldSpace,    // the offset is in world axes
    LockToTarget,  // the offset turns with the follow target
};
void ReflectEnum(EnumReflector& r, BindingMode*);

// A virtual camera that keeps an offset from its follow target and aims at
// its look-at target. Without a follow target it stays where its object is;
// without a look-at target it keeps its object's rotation.
class VirtualCamera : public VirtualCameraBase {
public:
    Vector3 followOffset{0, 0, -10};
    BindingMode bindingMode = BindingMode::WorldSpace;

    static void Reflect(Reflector& r);

    void UpdateCameraState(float dt) override;
};

}  // namespace sq
