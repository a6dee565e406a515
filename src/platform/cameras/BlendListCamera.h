#pragma once

#include <vector>

#include "platform/cameras/CameraInstruction.h"
#include "platform/cameras/VirtualCameraBase.h"

namespace sq {

class Reflector;

// A virtual camera that plays its child cameras in turn: from the moment the
// brain goes to it, instruction after instruction, blending into each and
// holding it; the last one stays (or it starts over, looping). Its follow
// and look-at targets serve every child that has none of its own. Without
// instructions, its child cameras play in hierarchy order, one after the
// other at once, so the last one shows.
class BlendListCamera : public VirtualCameraBase {
public:
    std::vector<CameraInstruction> instructions;
    bool loop = false;

    static void Reflect(Reflector& r);

    void UpdateCameraState(float dt) override;
    void OnTransitionFromCamera(VirtualCameraBase* from) override;

    // The child camera showing now (the blend's destination while blending).
    VirtualCameraBase* liveChild() const;

private:
    std::vector<CameraInstruction> Steps() const;

    float elapsed_ = 0;
    int current_ = -1;
    bool looped_ = false;
};

}  // namespace sq
