#pragma once

#include <memory>
#include <string>

#include "platform/core/Vector3.h"
#include "platform/physics/Collider.h"

// Bullet's shape base; complete only inside this module's sources.
class btCollisionShape;

namespace sq::detail {

// A Bullet shape made for one collider. It owns whatever data it reads.
struct BuiltShape {
    BuiltShape();
    BuiltShape(BuiltShape&&) noexcept;
    BuiltShape& operator=(BuiltShape&&) noexcept;
    ~BuiltShape();

    std::unique_ptr<btCollisionShape> shape;  // null when the collider has nothing to build
    Vector3 offset;  // where Bullet's origin of the shape lies in the collider's frame (terrains are centred)
    float volume = 0;  // to weigh the colliders of one body for its centre of mass
};

// Builds the shape `geometry` describes at the object's world `scale`. A
// collider whose data cannot be built (a mesh without triangles, heights that
// do not fit the resolution) gets no shape or a flat one, and `problem` says why.
BuiltShape BuildShape(const Collider& collider, const ColliderGeometry& geometry, Vector3 scale,
                      std::string* problem);

}  // namespace sq::detail
