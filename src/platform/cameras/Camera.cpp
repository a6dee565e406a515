/*
 * Projects world points to screen pixels and keeps each enabled camera listed in the camera
 * system. Enabling adds a camera to that list and disabling removes it, so main() can only find
 * enabled ones. The lens angle and the screen's shape together give the projection.
 */
#include "platform/cameras/Camera.h"

#include <cmath>

#include "platform/cameras/CameraSystem.h"
#include "platform/core/GameObject.h"
#include "platform/core/Mathf.h"
#include "platform/reflect/TypeInfo.h"
#include "platform/services/Screen.h"

namespace sq {

void Camera::Reflect(Reflector& r)
{
    r.Property("fieldOfView", &Camera::fieldOfView, &Camera::setFieldOfView);
    r.Field("nearClipPlane", &Camera::nearClipPlane);
    r.Field("farClipPlane", &Camera::farClipPlane);
    r.Field("depth", &Camera::depth);
}

Camera* Camera::main()
{
    CameraSystem* system = CameraSystem::currentOrNull();
    if (!system) return nullptr;
    for (Camera* c : system->cameras()) {
        if (c->gameObject().CompareTag("MainCamera")) return c;
    }
    return nullptr;
}

void Camera::setFieldOfView(float degrees)
{
    // NaN and infinities become 60 here, because NaN would slip through a clamp's comparisons; 200
    // becomes 179.
    fieldOfView_ = std::isfinite(degrees) ? Mathf::Clamp(degrees, 1.0f, 179.0f) : 60.0f;
}

float Camera::aspect() const
{
    const int h = Screen::height();
    return h > 0 ? static_cast<float>(Screen::width()) / static_cast<float>(h) : 1.0f;
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const
{
    const Vector3 v = transform().InverseTransformDirection(world - transform().position());
    const float z = v.z;
    if (std::fabs(z) < 1e-6f) return {0, 0, z};
    const float f = 1.0f / std::tan(fieldOfView_ * 0.5f * Mathf::Deg2Rad);
    // With a 90 degree view f is 1, so on a 200 by 100 screen (aspect 2) the camera-space point
    // (2, 0, 2) gives x = 0.5 and lands on pixel (150, 50).
    const float x = v.x * f / aspect() / z;
    const float y = v.y * f / z;
    return {(x + 1) * 0.5f * static_cast<float>(Screen::width()),
            (y + 1) * 0.5f * static_cast<float>(Screen::height()), z};
}

void Camera::OnEnable()
{
    CameraSystem::current().Register(*this);
}

void Camera::OnDisable()
{
    CameraSystem::current().Unregister(*this);
}

}  // namespace sq
