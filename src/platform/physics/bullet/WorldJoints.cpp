#include "platform/physics/bullet/WorldRecords.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/CharacterJoint.h"

namespace sq {

// ---------------------------------------------------------------------------
// Joints

void PhysicsWorld::Impl::DropConstraint(JointRecord& j)
{
    if (j.constraint) world.removeConstraint(j.constraint.get());
    j.constraint.reset();
}

void PhysicsWorld::Impl::BuildJoint(JointRecord& j)
{
    DropConstraint(j);
    j.rebuild = false;
    CharacterJoint& cj = *j.joint;
    j.anchor = cj.anchor;
    j.axis = cj.axis;
    j.swingAxis = cj.swingAxis;
    j.low = cj.lowTwistLimit;
    j.high = cj.highTwistLimit;
    j.swing1 = cj.swing1Limit;
    j.swing2 = cj.swing2Limit;
    j.a = j.b = nullptr;

    Rigidbody* own = cj.GetComponent<Rigidbody>();
    BodyRecord* a = own ? own->record_ : nullptr;
    if (!a) {
        if (!own && !j.warned) {
            j.warned = true;
            Debug::LogWarning(
                "CharacterJoint on " + cj.gameObject().name + " needs a Rigidbody on its object", &cj);
        }
        return;
    }
    Rigidbody* partner = cj.connectedBody.get();
    BodyRecord* b = partner ? partner->record_ : nullptr;
    if (partner && !b) return;  // made once the partner joins
    if (b == a) return;

    // The joint frame in this object's frame: the twist axis is its x, the
    // first swing axis its y. It is turned by the middle of the twist range,
    // since Bullet's twist limit is symmetric.
    btVector3 x = Bt(cj.axis.normalized());
    if (x.length2() < 1e-8f) x.setValue(1, 0, 0);
    btVector3 y = Bt(cj.swingAxis);
    y -= x * x.dot(y);
    if (y.length2() < 1e-8f) y = x.cross(std::fabs(x.x()) < 0.9f ? btVector3(1, 0, 0) : btVector3(0, 1, 0));
    y.normalize();
    const btVector3 z = x.cross(y);
    const btMatrix3x3 basis(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
    const Transform& ta = own->transform();
    const btTransform restInA(basis, Bt(Vector3::Scale(cj.anchor, ta.lossyScale())));
    const btTransform jointWorld = Bt(ta.position(), ta.rotation()) * restInA;
    // Only this side's frame is turned, so that the rest pose sits at that
    // offset inside the symmetric range.
    const float mid = (cj.lowTwistLimit + cj.highTwistLimit) * 0.5f * Mathf::Deg2Rad;
    const btTransform frameInA(basis * btMatrix3x3(btQuaternion(btVector3(1, 0, 0), -mid)),
                               restInA.getOrigin());
    if (!j.haveFrameB || j.connected.get() != partner) {
        // The present pose is the rest pose.
        j.frameInB =
            partner
                ? Bt(partner->transform().position(), partner->transform().rotation()).inverse() * jointWorld
                : jointWorld;
        j.haveFrameB = true;
        j.connected = partner;
    }
    j.a = a;
    j.b = b;
    // Between parked bodies the joint keeps its rest pose and waits for both to be back.
    if (!a->inWorld || (b && !b->inWorld)) return;
    const btTransform frameA = a->offset.inverse() * frameInA;
    if (b) {
        j.constraint = std::make_unique<btConeTwistConstraint>(*a->body, *b->body, frameA,
                                                               b->offset.inverse() * j.frameInB);
    } else {
        j.constraint = std::make_unique<btConeTwistConstraint>(*a->body, btTypedConstraint::getFixedBody(),
                                                               frameA, j.frameInB);
    }
    auto span = [](float degrees) { return std::max(std::fabs(degrees), 0.5f) * Mathf::Deg2Rad; };
    // Bullet's first swing span turns about the frame's z, the second about its y.
    j.constraint->setLimit(span(cj.swing2Limit), span(cj.swing1Limit),
                           span((cj.highTwistLimit - cj.lowTwistLimit) * 0.5f));
    world.addConstraint(j.constraint.get(), true);
    a->body->activate(true);
    if (b) b->body->activate(true);
}


void PhysicsWorld::Add(CharacterJoint& joint)
{
    if (joint.record_ || !joint.attached()) return;
    auto rec = std::make_unique<JointRecord>();
    rec->joint = &joint;
    rec->serial = impl_->nextSerial++;
    joint.record_ = rec.get();
    impl_->joints.push_back(std::move(rec));
    impl_->structureDirty = true;
}

void PhysicsWorld::Remove(CharacterJoint& joint)
{
    Impl& m = *impl_;
    JointRecord* rec = joint.record_;
    if (!rec) return;
    joint.record_ = nullptr;
    m.DropConstraint(*rec);
    m.builtJoints.erase(std::remove(m.builtJoints.begin(), m.builtJoints.end(), rec), m.builtJoints.end());
    m.joints.erase(
        std::remove_if(m.joints.begin(), m.joints.end(), [&](const auto& p) { return p.get() == rec; }),
        m.joints.end());
}


}  // namespace sq
