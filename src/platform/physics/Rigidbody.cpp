/*
 * Forwards a body's state and commands to the physics world while it has a record there; without
 * one, velocities come from the component's own fields and forces and sleep calls do nothing.
 * Enabling asks the world for a record, and disabling or destruction gives it back. On the way out
 * the world saves the simulated velocities in the component, so they survive a spell outside it.
 * The pose calls need no record, because they go through the transform.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

void ReflectEnum(EnumReflector& r, ForceMode*)
{
    r.Value("Force", ForceMode::Force);
    r.Value("Impulse", ForceMode::Impulse);
    r.Value("VelocityChange", ForceMode::VelocityChange);
    r.Value("Acceleration", ForceMode::Acceleration);
}

void ReflectEnum(EnumReflector& r, RigidbodyConstraints*)
{
    r.Value("None", RigidbodyConstraints::None);
    r.Value("FreezePositionX", RigidbodyConstraints::FreezePositionX);
    r.Value("FreezePositionY", RigidbodyConstraints::FreezePositionY);
    r.Value("FreezePositionZ", RigidbodyConstraints::FreezePositionZ);
    r.Value("FreezeRotationX", RigidbodyConstraints::FreezeRotationX);
    r.Value("FreezeRotationY", RigidbodyConstraints::FreezeRotationY);
    r.Value("FreezeRotationZ", RigidbodyConstraints::FreezeRotationZ);
    // The last three are unions of the single bits: 2 | 4 | 8 = 14, 16 | 32 | 64 = 112, and both
    // together 126.
    r.Value("FreezePosition", RigidbodyConstraints::FreezePosition);
    r.Value("FreezeRotation", RigidbodyConstraints::FreezeRotation);
    r.Value("FreezeAll", RigidbodyConstraints::FreezeAll);
}

void Rigidbody::Reflect(Reflector& r)
{
    r.Field("mass", &Rigidbody::mass);
    r.Field("drag", &Rigidbody::drag);
    r.Field("angularDrag", &Rigidbody::angularDrag);
    r.Field("useGravity", &Rigidbody::useGravity);
    r.Field("isKinematic", &Rigidbody::isKinematic);
    r.Field("constraints", &Rigidbody::constraints);
    r.Field("sleepThreshold", &Rigidbody::sleepThreshold);
    // Velocities go through accessors, so a read gives the live value and a write reaches the
    // simulated body as well as the stored copy.
    r.Property("velocity", &Rigidbody::velocity, &Rigidbody::setVelocity);
    r.Property("angularVelocity", &Rigidbody::angularVelocity, &Rigidbody::setAngularVelocity);
    r.Operation("WakeUp", &Rigidbody::WakeUp);
    r.Operation("Sleep", &Rigidbody::Sleep);
}

Rigidbody::~Rigidbody()
{
    // Remove clears record_, so a body that was disabled first does nothing here. Find is checked
    // because there may be no world left to remove it from.
    if (record_) {
        if (PhysicsWorld* w = PhysicsWorld::Find()) w->Remove(*this);
    }
}

void Rigidbody::OnEnable()
{
    PhysicsWorld::Get().Add(*this);
}

void Rigidbody::OnDisable()
{
    if (record_) {
        if (PhysicsWorld* w = PhysicsWorld::Find()) w->Remove(*this);
    }
}

void Rigidbody::OnDestroy()
{
    OnDisable();
}

Vector3 Rigidbody::velocity() const
{
    return record_ ? PhysicsWorld::Get().BodyVelocity(*this, false) : velocity_;
}

void Rigidbody::setVelocity(Vector3 v)
{
    // Stored before the world is told: a body that has no Bullet body yet takes its starting
    // velocity from this field in BuildBody.
    velocity_ = v;
    if (record_) PhysicsWorld::Get().SetBodyVelocity(*this, v, false);
}

Vector3 Rigidbody::angularVelocity() const
{
    return record_ ? PhysicsWorld::Get().BodyVelocity(*this, true) : angularVelocity_;
}

void Rigidbody::setAngularVelocity(Vector3 w)
{
    angularVelocity_ = w;
    if (record_) PhysicsWorld::Get().SetBodyVelocity(*this, w, true);
}

Vector3 Rigidbody::worldCenterOfMass() const
{
    if (record_) return PhysicsWorld::Get().BodyCenterOfMass(*this);
    return attached() ? transform().position() : Vector3::zero();
}

void Rigidbody::AddForce(Vector3 force, ForceMode mode)
{
    // The null point means the centre of mass, so the push adds no spin; AddForceAtPosition passes
    // a point and can turn the body.
    if (record_) PhysicsWorld::Get().ApplyForce(*this, force, nullptr, mode, false);
}

void Rigidbody::AddForceAtPosition(Vector3 force, Vector3 position, ForceMode mode)
{
    if (record_) PhysicsWorld::Get().ApplyForce(*this, force, &position, mode, false);
}

void Rigidbody::AddTorque(Vector3 torque, ForceMode mode)
{
    if (record_) PhysicsWorld::Get().ApplyForce(*this, torque, nullptr, mode, true);
}

void Rigidbody::MovePosition(Vector3 position)
{
    if (attached()) transform().setPosition(position);
}

void Rigidbody::MoveRotation(Quaternion rotation)
{
    if (attached()) transform().setRotation(rotation);
}

bool Rigidbody::IsSleeping() const
{
    // A body outside the world counts as awake.
    return record_ && PhysicsWorld::Get().BodySleeping(*this);
}

void Rigidbody::WakeUp()
{
    if (record_) PhysicsWorld::Get().SetBodySleeping(*this, false);
}

void Rigidbody::Sleep()
{
    if (record_) PhysicsWorld::Get().SetBodySleeping(*this, true);
}

}  // namespace sq
