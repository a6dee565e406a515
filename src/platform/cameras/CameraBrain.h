#pragma once

#include "platform/cameras/CameraBlendDefinition.h"
#include "platform/cameras/CameraState.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace sq {

class Reflector;
class VirtualCameraBase;

// Sits on the main camera. Every frame, after LateUpdate, it takes the live
// virtual camera of highest priority (ties: the one enabled last), blends
// to a new one over `defaultBlend` (2 s ease-in-out unless set), and places
// its object and the Camera on it. With no virtual camera it leaves the
// camera where it is. It counts game time, so blends stand still while the
// game is frozen, unless it ignores the time scale.
class CameraBrain : public Component {
public:
    CameraBlendDefinition defaultBlend;
    bool ignoreTimeScale = false;

    static void Reflect(Reflector& r);

    void OnEnable() override;
    void OnDisable() override;

    VirtualCameraBase* ActiveVirtualCamera() const;
    bool IsBlending() const { return blending_; }

    // The camera system's call, once per frame.
    void UpdateBrain(float unscaledDt);

private:
    void Place(const CameraState& s);

    Ref<VirtualCameraBase> active_;
    Ref<VirtualCameraBase> outgoing_;  // still updated while the blend runs, if it lives
    CameraState from_;                 // the outgoing view when it no longer lives
    CameraState output_;
    float blendElapsed_ = 0;
    bool blending_ = false;
    bool placed_ = false;
};

}  // namespace sq
