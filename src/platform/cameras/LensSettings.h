#pragma once

namespace sq {

class Reflector;

// What a camera sees through: vertical field of view (degrees) and clip planes (metres).
struct LensSettings {
    float fieldOfView = 60;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;

    static void Reflect(Reflector& r);
};

}  // namespace sq
