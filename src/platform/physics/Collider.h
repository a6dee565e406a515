#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Vector3.h"
#include "platform/physics/Bounds.h"

namespace sq {

class Reflector;
class Rigidbody;
class PhysicsWorld;

namespace detail {
struct ColliderRecord;
}  // namespace detail

enum class ColliderKind : int32_t { Box, Sphere, Capsule, Mesh, ConvexMesh, Terrain, Controller };

// The shape a collider stands for, in its object's frame before scale. The
// physics world builds its own shape from this and compares it with what it
// built to notice edits made after the collider was enabled.
struct ColliderGeometry {
    ColliderKind kind = ColliderKind::Box;
    Vector3 center;  // offset from the object's origin, before scale
    Vector3 size;    // box: edge lengths; terrain: width, height range, length
    float radius = 0;
    float height = 0;        // capsule: end to end, both caps included
    int32_t direction = 1;   // capsule axis: 0 x, 1 y, 2 z
    int32_t resolution = 0;  // terrain: samples per side
    size_t vertexCount = 0;  // mesh vertices, terrain heights
    size_t indexCount = 0;   // mesh triangle indices
    uint32_t revision = 0;   // bumped when list contents change in place

    bool operator==(const ColliderGeometry&) const = default;
};

// Where a collider's shape sits in the world: the object's pose with the
// centre offset applied, and the object's world scale.
struct ShapePose {
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
};

// A shape that takes part in physics: it blocks bodies and character
// controllers, or, as a trigger, reports what enters, stays in and leaves it.
// Without a Rigidbody on its object or a parent it is static scenery; with
// one it moves as part of that body. Tag and layer are its object's.
class Collider : public Component {
public:
    ~Collider() override;

    bool isTrigger = false;  // reports overlaps through OnTrigger*, never blocks

    // The body this collider moves with: the nearest enabled Rigidbody on its
    // object or a parent; null for static scenery.
    Rigidbody* attachedRigidbody() const;
    // The world-space box around the shape; empty while the collider is off.
    Bounds bounds() const;
    // The point of the shape nearest `position` (the position itself when it
    // is inside). Triangle meshes answer with the nearest surface point;
    // terrains with the surface point straight above or below.
    Vector3 ClosestPoint(Vector3 position) const;

    virtual ColliderGeometry geometry() const = 0;
    virtual ShapePose pose() const;

    static void Reflect(Reflector& r);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    virtual Bounds ComputeBounds(const ShapePose& p) const = 0;
    virtual Vector3 ComputeClosestPoint(const ShapePose& p, Vector3 point) const = 0;

    // A capsule's geometry in the world, shared by capsule colliders and controllers.
    static Bounds CapsuleBounds(Vector3 a, Vector3 b, float radius);
    static Vector3 CapsuleClosestPoint(Vector3 a, Vector3 b, float radius, Vector3 point);

private:
    friend class PhysicsWorld;
    detail::ColliderRecord* record_ = nullptr;
};

}  // namespace sq
