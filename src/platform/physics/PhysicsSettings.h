#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/core/Vector3.h"

namespace sq {

// The project's physics settings: gravity, whether queries see triggers and
// which layers collide with which. The world reads them once, at its start,
// from the assets folder's physics.json (see Load for the format).
class PhysicsSettings {
public:
    static constexpr int kLayerCount = 32;

    PhysicsSettings();

    Vector3 gravity{0.0f, -9.81f, 0.0f};  // metres per second squared
    bool queriesHitTriggers = true;       // rays and overlaps see triggers unless told otherwise

    static bool ValidLayer(int layer) { return layer >= 0 && layer < kLayerCount; }
    // Layers out of range collide with everything.
    bool Collides(int a, int b) const
    {
        if (!ValidLayer(a) || !ValidLayer(b)) return true;
        return (collides_[static_cast<size_t>(a)] >> b) & 1u;
    }
    // Symmetric: a with b is b with a. Layers out of range are ignored.
    void SetCollides(int a, int b, bool collide);

    // Reads a file of the form
    //   { "gravity": [0, -9.81, 0], "queriesHitTriggers": true,
    //     "ignoreLayerCollisions": [[8, 9], [10, 10]] }
    // Every member is optional. A missing file keeps the defaults silently;
    // an unreadable one, or a member of the wrong kind, is logged and skipped.
    void Load(const std::string& path);

private:
    std::array<uint32_t, kLayerCount> collides_;  // bit b of entry a: layers a and b collide
};

}  // namespace sq
