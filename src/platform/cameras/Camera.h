#pragma once

#include "platform/core/Component.h"
#include "platform/core/Vector3.h"

namespace sq {

class Reflector;

// A camera: where the view is drawn from and through what lens. Camera::main
// is the enabled camera on an active object tagged "MainCamera".
class Camera : public Component {
public:
    float nearClipPlane = 0.3f;  // metres
    float farClipPlane = 1000;
    float depth = -1;  // draw order among cameras

    static void Reflect(Reflector& r);

    // The main camera, or null.
    static Camera* main();

    // Vertical, degrees; kept within 1..179.
    float fieldOfView() const { return fieldOfView_; }
    void setFieldOfView(float degrees);
    // Width over height of the screen.
    float aspect() const;

    // Screen pixels (origin bottom left) and, as z, the distance in front of
    // the camera (negative behind it).
    Vector3 WorldToScreenPoint(const Vector3& world) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    float fieldOfView_ = 60;
};

}  // namespace sq
