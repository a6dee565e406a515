#pragma once

#include <array>
#include <cstdint>

#include "platform/cameras/AxisState.h"
#include "platform/cameras/VirtualCamera.h"
#include "platform/cameras/VirtualCameraBase.h"

namespace sq {

class Reflector;

// One ring a free-look camera moves on: height above the target and radius around it (metres).
struct Orbit {
    float height = 0;
    float radius = 0;

    static void Reflect(Reflector& r);
};

// A camera on three rings around its follow target (top, middle, bottom):
// the horizontal axis is the heading in degrees, wrapping at ±180; the
// vertical axis picks the height in 0..1 (0 the bottom ring, 0.5 the middle,
// 1 the top), clamped. It aims at the look-at target (else the follow
// target), raised by `lookAtOffset`. The axes read their input axes every frame the camera is live.
class FreeLookCamera : public VirtualCameraBase {
public:
    AxisState xAxis = AxisState::Heading("Mouse X");
    AxisState yAxis = AxisState::Height("Mouse Y");
    std::array<Orbit, 3> orbits{Orbit{4.5f, 1.75f}, Orbit{2.5f, 3},
                                Orbit{0.4f, 1.3f}};  // top, middle, bottom
    BindingMode bindingMode = BindingMode::WorldSpace;
    // Added to the look-at target's position (world metres): a character's
    // origin is at its feet, and aiming there tips the view into the ground.
    Vector3 lookAtOffset;

    static void Reflect(Reflector& r);

    void UpdateCameraState(float dt) override;
    // Where the camera stands for the current axis values, around `target`.
    Vector3 OrbitPosition(const Transform& target) const;
};

}  // namespace sq
