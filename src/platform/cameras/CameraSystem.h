#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Subsystem.h"

namespace sq {

class Camera;
class CameraBrain;
class VirtualCameraBase;

// The cameras slot of the frame: it knows the enabled cameras, virtual
// cameras and brains, and after LateUpdate lets every brain place its camera.
class CameraSystem final : public Subsystem {
public:
    static CameraSystem& current();
    static CameraSystem* currentOrNull();

    void LateFrame(float unscaledDt) override;

    // The enabled virtual camera the brains follow: highest priority, then
    // the one enabled last; only cameras not under another one count.
    VirtualCameraBase* HighestPriority() const;

    // Registration by the components' OnEnable/OnDisable. A virtual camera
    // gets its activation stamp (later enabled, higher stamp).
    uint64_t Register(VirtualCameraBase& c);
    void Unregister(VirtualCameraBase& c);
    void Register(Camera& c);
    void Unregister(Camera& c);
    void Register(CameraBrain& b);
    void Unregister(CameraBrain& b);

    const std::vector<Camera*>& cameras() const { return cameras_; }

private:
    std::vector<VirtualCameraBase*> virtualCameras_;
    std::vector<Camera*> cameras_;
    std::vector<CameraBrain*> brains_;
    uint64_t nextStamp_ = 0;
};

}  // namespace sq
