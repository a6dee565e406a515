#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Vector3.h"

namespace sq {

class Reflector;
class Rigidbody;
class PhysicsWorld;

namespace detail {
struct JointRecord;
}  // namespace detail

// A ball-and-socket joint with limits, as between the bones of a ragdoll. It
// ties the Rigidbody on its own object to `connectedBody` (or to its place in
// the world when that is empty). The body may twist about `axis` between the
// two twist limits and swing about `swingAxis` and about the axis square to
// both, each up to its swing limit. The pose of the two bodies when the joint
// is first made is its rest pose. The two bodies do not collide with each other.
class CharacterJoint : public Component {
public:
    ~CharacterJoint() override;

    Ref<Rigidbody> connectedBody;
    Vector3 anchor = Vector3::zero();   // pivot, in this object's frame
    Vector3 axis = Vector3::right();    // twist axis, in this object's frame
    Vector3 swingAxis = Vector3::up();  // first swing axis, in this object's frame
    float lowTwistLimit = -20.0f;       // degrees
    float highTwistLimit = 70.0f;       // degrees
    float swing1Limit = 40.0f;          // degrees about swingAxis
    float swing2Limit = 40.0f;          // degrees about the third axis

    static void Reflect(Reflector& r);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    detail::JointRecord* record_ = nullptr;
};

}  // namespace sq
