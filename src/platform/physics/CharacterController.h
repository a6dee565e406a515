#pragma once

#include <cstdint>

#include "platform/physics/Collider.h"

namespace sq {

class EnumReflector;
class PhysicsWorld;

// Which parts of a controller's capsule touched something during a move; bits.
enum class CollisionFlags : int32_t { None = 0, Sides = 1, Above = 2, Below = 4 };
void ReflectEnum(EnumReflector& r, CollisionFlags*);
inline CollisionFlags operator|(CollisionFlags a, CollisionFlags b)
{
    return static_cast<CollisionFlags>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}
inline CollisionFlags& operator|=(CollisionFlags& a, CollisionFlags b)
{
    return a = a | b;
}
inline bool HasAny(CollisionFlags set, CollisionFlags bits)
{
    return (static_cast<int32_t>(set) & static_cast<int32_t>(bits)) != 0;
}

// Moves its object as an upright capsule that collides without being pushed
// by physics: Move sweeps the capsule, slides along what it hits, climbs
// steps up to `stepOffset` and slopes up to `slopeLimit`, and tells the
// object's components of every collider it touched (OnControllerColliderHit).
// It counts as a moving body for triggers, and dynamic bodies bump into it.
// The capsule ignores triggers and the colliders of its own object and children.
class CharacterController : public Collider {
public:
    float height = 2.0f;               // cap to cap, metres (times the object's y scale)
    float radius = 0.5f;               // metres (times the larger of the x and z scales)
    Vector3 center = Vector3::zero();  // from the object's origin, not turned with it
    float skinWidth = 0.08f;           // gap kept between the capsule and what it rests on
    float stepOffset = 0.3f;           // highest step climbed without a jump, metres
    float slopeLimit = 45.0f;          // steepest walkable slope, degrees
    float minMoveDistance = 0.001f;    // shorter moves do nothing

    // Moves by `motion` (world units, not scaled by time) with collision.
    CollisionFlags Move(Vector3 motion);

    bool isGrounded() const { return isGrounded_; }
    // The velocity of the last move: what it achieved over that frame's deltaTime.
    Vector3 velocity() const { return velocity_; }
    CollisionFlags collisionFlags() const { return collisionFlags_; }

    // The capsule in the world: centre, radius and half the height (caps included).
    void WorldCapsule(Vector3& centre, float& worldRadius, float& halfHeight) const;

    ColliderGeometry geometry() const override;
    ShapePose pose() const override;
    static void Reflect(Reflector& r);

protected:
    Bounds ComputeBounds(const ShapePose& p) const override;
    Vector3 ComputeClosestPoint(const ShapePose& p, Vector3 point) const override;

private:
    void Place(PhysicsWorld& world, Vector3 centre);

    bool isGrounded_ = false;
    Vector3 velocity_ = Vector3::zero();
    CollisionFlags collisionFlags_ = CollisionFlags::None;
    bool warnedInactive_ = false;
    bool placed_ = false;  // the capsule's centre as the last move left it
    Vector3 placedAt_;
};

}  // namespace sq
