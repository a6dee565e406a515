#pragma once

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Vector3.h"

namespace sq {

class Reflector;
class EnumReflector;
class PhysicsWorld;

namespace detail {
struct BodyRecord;
}  // namespace detail

// How AddForce reads its vector.
enum class ForceMode : int32_t {
    Force = 0,           // newtons, spread over the next step
    Impulse = 1,         // newton-seconds, at once
    VelocityChange = 2,  // metres per second, at once, whatever the mass
    Acceleration = 5,    // metres per second squared over the next step, whatever the mass
};
void ReflectEnum(EnumReflector& r, ForceMode*);

// Axes a body may not move along or turn about, combined as bits.
enum class RigidbodyConstraints : int32_t {
    None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126,
};
void ReflectEnum(EnumReflector& r, RigidbodyConstraints*);

// Puts its object under the simulation. Its shape is every collider on its
// object and on children without a Rigidbody of their own. A dynamic body
// moves its transform after each fixed step; a kinematic one follows its
// transform and pushes dynamic bodies out of the way. Bodies under a parent
// (ragdoll bones) work: their world pose is turned into local values.
class Rigidbody : public Component {
public:
    ~Rigidbody() override;

    float mass = 1.0f;          // kilograms
    float drag = 0.0f;          // linear damping, 1/s: speed falls by 1/(1 + drag dt) per step
    float angularDrag = 0.05f;  // the same for turning
    bool useGravity = true;
    bool isKinematic = false;  // follows its transform; forces do nothing
    RigidbodyConstraints constraints = RigidbodyConstraints::None;  // frozen axes, combined with |
    float sleepThreshold = 0.005f;  // kinetic energy per kilogram (m²/s²) below which it may sleep

    Vector3 velocity() const;  // metres per second
    void setVelocity(Vector3 v);
    Vector3 angularVelocity() const;  // radians per second, world axes
    void setAngularVelocity(Vector3 w);
    // The centre of mass in world space (the middle of its colliders).
    Vector3 worldCenterOfMass() const;

    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(Vector3 force, Vector3 position, ForceMode mode = ForceMode::Force);
    void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);

    // Moves a kinematic body (or teleports a dynamic one) to a world pose.
    void MovePosition(Vector3 position);
    void MoveRotation(Quaternion rotation);

    bool IsSleeping() const;
    void WakeUp();
    void Sleep();

    static void Reflect(Reflector& r);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    detail::BodyRecord* record_ = nullptr;
    // Held while the body is not in the world, handed over when it joins.
    Vector3 velocity_ = Vector3::zero();
    Vector3 angularVelocity_ = Vector3::zero();
};

inline RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b)
{
    return static_cast<RigidbodyConstraints>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}
inline bool HasAny(RigidbodyConstraints set, RigidbodyConstraints bits)
{
    return (static_cast<int32_t>(set) & static_cast<int32_t>(bits)) != 0;
}

}  // namespace sq
