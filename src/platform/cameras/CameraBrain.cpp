/*
 * Chooses the virtual camera to follow each frame and moves the real camera to its view.
 * UpdateBrain asks the camera system for the best candidate, starts or drops a blend when the
 * choice changes, then updates the live camera and mixes its state with the outgoing view. Place
 * applies the result and keeps it in output_, from which the next blend starts.
 */
#include "platform/cameras/CameraBrain.h"

#include "platform/cameras/Camera.h"
#include "platform/cameras/CameraSystem.h"
#include "platform/cameras/VirtualCameraBase.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

void CameraBrain::Reflect(Reflector& r)
{
    r.Field("defaultBlend", &CameraBrain::defaultBlend);
    r.Field("ignoreTimeScale", &CameraBrain::ignoreTimeScale);
}

void CameraBrain::OnEnable()
{
    CameraSystem::current().Register(*this);
}

void CameraBrain::OnDisable()
{
    CameraSystem::current().Unregister(*this);
}

VirtualCameraBase* CameraBrain::ActiveVirtualCamera() const
{
    return active_.get();
}

void CameraBrain::UpdateBrain(float unscaledDt)
{
    const float dt = ignoreTimeScale ? unscaledDt : Time::deltaTime;
    VirtualCameraBase* best = CameraSystem::current().HighestPriority();
    VirtualCameraBase* previous = active_.get();
    if (best != previous) {
        if (best && previous && placed_ && !defaultBlend.IsCut()) {
            // A blend cut short starts the next one from what is on screen now.
            from_ = output_;
            // With no outgoing camera from_ stays frozen; keeping the previous one would overwrite
            // the half-blended view with its full view and make the picture jump.
            outgoing_ = blending_ ? nullptr : previous;
            blendElapsed_ = 0;
            blending_ = true;
        } else if (best && placed_ && !previous && !defaultBlend.IsCut()) {
            // From a camera that was left standing, as from any other view.
            from_ = output_;
            outgoing_ = nullptr;
            blendElapsed_ = 0;
            blending_ = true;
        } else {
            blending_ = false;
            outgoing_ = nullptr;
        }
        // Set before the notification, so ActiveVirtualCamera() already returns the new camera
        // during it.
        active_ = best;
        if (best) best->OnTransitionFromCamera(previous);
    }
    VirtualCameraBase* live = active_.get();
    if (!live) {
        // No virtual camera: the main camera keeps its transform.
        blending_ = false;
        return;
    }
    live->UpdateCameraState(dt);
    CameraState s = live->state();
    if (blending_) {
        // An enabled outgoing camera refreshes from_ each frame, so the blend starts from a moving
        // view; once it is disabled or gone, its last state stays in use.
        if (VirtualCameraBase* out = outgoing_.get(); out && out->isActiveAndEnabled()) {
            out->UpdateCameraState(dt);
            from_ = out->state();
        }
        // Time is added before mixing, so the first frame already moves: a 0.1 s step in a 2 s
        // linear blend shows 5 percent.
        blendElapsed_ += dt;
        s = CameraState::Lerp(from_, s, defaultBlend.Progress(blendElapsed_));
        if (blendElapsed_ >= defaultBlend.time) {
            blending_ = false;
            outgoing_ = nullptr;
        }
    }
    Place(s);
}

void CameraBrain::Place(const CameraState& s)
{
    output_ = s;
    // Until this is set output_ holds only defaults, so UpdateBrain cuts to the first camera
    // instead of blending.
    placed_ = true;
    transform().SetPositionAndRotation(s.position, s.rotation);
    if (Camera* c = GetComponent<Camera>()) {
        c->setFieldOfView(s.lens.fieldOfView);
        c->nearClipPlane = s.lens.nearClipPlane;
        c->farClipPlane = s.lens.farClipPlane;
    }
}

}  // namespace sq
