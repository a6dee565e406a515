/*
 * Ties the joint's place in the physics world to the component's life: enabling hands it over,
 * while disabling, destroying or deleting it takes it out if it still holds a record.
 */
#include "platform/physics/CharacterJoint.h"

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

void CharacterJoint::Reflect(Reflector& r)
{
    r.Field("connectedBody", &CharacterJoint::connectedBody);
    r.Field("anchor", &CharacterJoint::anchor);
    r.Field("axis", &CharacterJoint::axis);
    r.Field("swingAxis", &CharacterJoint::swingAxis);
    r.Field("lowTwistLimit", &CharacterJoint::lowTwistLimit);
    r.Field("highTwistLimit", &CharacterJoint::highTwistLimit);
    r.Field("swing1Limit", &CharacterJoint::swing1Limit);
    r.Field("swing2Limit", &CharacterJoint::swing2Limit);
}

CharacterJoint::~CharacterJoint()
{
    if (record_) {
        if (PhysicsWorld* w = PhysicsWorld::Find()) w->Remove(*this);
    }
}

void CharacterJoint::OnEnable()
{
    PhysicsWorld::Get().Add(*this);
}

void CharacterJoint::OnDisable()
{
    // A joint without a record has nothing to take out, and Find is tested because the world may
    // already be gone.
    if (record_) {
        if (PhysicsWorld* w = PhysicsWorld::Find()) w->Remove(*this);
    }
}

void CharacterJoint::OnDestroy()
{
    OnDisable();
}

}  // namespace sq
