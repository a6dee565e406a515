/*
 * Turns Rigidbody components into Bullet bodies and carries state between the two. Add just makes
 * a record and marks the structure dirty; BuildBody gathers the colliders, chooses a frame at
 * their middle and puts a configured body in the world. WriteBack then copies the poses of active
 * bodies to their transforms, while the state calls run EnsureBody before they touch the Bullet
 * body. Joints, colliders and the write order point at these records, so Remove clears those links
 * before it frees one.
 */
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

// Damping in Bullet multiplies velocity by (1 - d)^dt; drag as the scene
// gives it multiplies by 1 / (1 + drag dt) per step.
float detail::DampingFor(float drag, float dt)
{
    // Written as negations so that NaN is turned away too; 1 / dt below needs a dt above zero.
    if (!(drag > 0) || !(dt > 0)) return 0.0f;
    // With drag 1 and dt 0.02, keep is 1 / 1.02 = 0.9804. Its 50th power is 0.3715, so the result
    // is 0.6285, and Bullet's (1 - 0.6285)^0.02 gives 0.9804 per step again.
    const double keep = 1.0 / (1.0 + static_cast<double>(drag) * dt);
    return static_cast<float>(std::clamp(1.0 - std::pow(keep, 1.0 / dt), 0.0, 1.0));
}

// ---------------------------------------------------------------------------
// Bodies

void PhysicsWorld::Impl::RemoveBodyFromWorld(BodyRecord& b)
{
    // Joints hold the body by reference; they go first and come back after it.
    for (auto& j : joints) {
        if (j->constraint && (j->a == &b || j->b == &b)) {
            DropConstraint(*j);
            j->rebuild = true;
            structureDirty = true;
        }
    }
    if (b.body && b.inWorld) world.removeRigidBody(b.body.get());
    b.inWorld = false;
}

// Serves first builds and rebuilds alike. An existing btRigidBody is kept: it leaves the world,
// gets its new shape, pose and settings, and is added again. The velocities are taken up front and
// put back at the end, unless the body is now kinematic.
void PhysicsWorld::Impl::BuildBody(BodyRecord& b)
{
    // These stand for a new body and for one back from parking; otherwise the live Bullet
    // velocities replace them.
    Vector3 linear = b.rb->velocity_, angular = b.rb->angularVelocity_;
    const bool unparked = b.parked;
    b.parked = false;
    if (b.body && !unparked) {
        linear = Sq(b.body->getLinearVelocity());
        angular = Sq(b.body->getAngularVelocity());
        // The flag still tells the mode of the previous build here; it is refreshed further down.
        if (b.kinematic) {
            // Turning dynamic: the motion the last step carried it by, within reason.
            linear = Vector3::ClampMagnitude(linear, kMaxSwitchSpeed);
            angular = Vector3::ClampMagnitude(angular, kMaxSwitchAngularSpeed);
        }
    }
    RemoveBodyFromWorld(b);
    b.rebuild = false;
    const Transform& t = b.rb->transform();
    const Vector3 tp = t.position();
    const Quaternion tq = t.rotation();
    // Position and rotation only: inverse() transposes the basis, which is right just for a
    // transform without scale.
    const btTransform pose = Bt(tp, tq);
    const btTransform inversePose = pose.inverse();

    b.children.clear();
    for (auto& c : colliders) {
        // The order of this list matters: rel matches it index for index, and it becomes
        // childIndex in the compound.
        if (c->mode == Mode::Child && c->body == &b && c->shape.shape) b.children.push_back(c.get());
    }
    std::vector<btTransform> rel;
    for (ColliderRecord* c : b.children)
        rel.push_back(inversePose * ShapeWorldFrame(*c));

    // The body's own frame sits at the middle of its colliders, so it turns
    // about that point and not about its object's origin.
    if (rel.empty()) {
        b.offset = btTransform::getIdentity();
    } else if (rel.size() == 1) {
        // A lone collider lends the body its whole frame, rotation included, so its shape can be
        // used directly without a compound.
        b.offset = rel[0];
    } else {
        btVector3 sum(0, 0, 0);
        btScalar weight = 0;
        for (size_t i = 0; i < rel.size(); ++i) {
            // Volume serves as weight: volumes 1 and 3 at x = 0 and x = 4 put the centre at x = 3.
            // A shape without volume weighs 1, so the sum of weights cannot be zero.
            const btScalar w = b.children[i]->shape.volume > 0 ? b.children[i]->shape.volume : 1;
            sum += rel[i].getOrigin() * w;
            weight += w;
        }
        b.offset = btTransform(btQuaternion::getIdentity(), sum / weight);
    }
    const btTransform inverseOffset = b.offset.inverse();

    btCollisionShape* shape = &b.emptyShape;
    // The old compound can go now because the body has left the world and gets another shape
    // before it returns.
    b.compound.reset();
    if (rel.size() == 1) {
        shape = b.children[0]->shape.shape.get();
        b.children[0]->inBody = btTransform::getIdentity();
        b.children[0]->childIndex = 0;
    } else if (rel.size() > 1) {
        b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(rel.size()));
        for (size_t i = 0; i < rel.size(); ++i) {
            // From the object's frame to the body's: children are placed relative to the new
            // centre.
            b.children[i]->inBody = inverseOffset * rel[i];
            b.children[i]->childIndex = static_cast<int>(i);
            b.compound->addChildShape(b.children[i]->inBody, b.children[i]->shape.shape.get());
        }
        shape = b.compound.get();
    }

    GameObject& go = b.rb->gameObject();
    b.info = ProxyInfo{};
    b.info.layer = go.layer;
    b.info.mover = true;
    b.info.dynamic = !b.rb->isKinematic;
    b.info.empty = rel.empty();
    b.info.body = &b;
    b.info.gameObject = &go;
    b.kinematic = b.rb->isKinematic;

    if (!b.body) {
        // The mass of 1 is provisional; ApplyBodySettings sets the real one before the body is
        // added.
        btRigidBody::btRigidBodyConstructionInfo ci(1, nullptr, shape);
        ci.m_friction = kFriction;
        b.body = std::make_unique<btRigidBody>(ci);
        // Bullet keeps this address. The info is rewritten in place on each build, so setting the
        // pointer once is enough.
        b.body->setUserPointer(&b.info);
    } else {
        b.body->setCollisionShape(shape);
    }
    // The offset leads from the object's frame to the body's; WriteBack multiplies by its inverse
    // to get back.
    b.body->setCenterOfMassTransform(pose * b.offset);
    // Back from parking the last pose Bullet knows is stale: taking the
    // kinematic speed from it would fling the body across the jump.
    if (unparked) b.body->setInterpolationWorldTransform(pose * b.offset);
    SetSweptCollision(b);
    b.mass = -1;  // forces the settings below to be applied in full
    ApplyBodySettings(b);
    // Bullet sorts bodies into static and non-static as they are added, so mass and flags must be
    // settled by now.
    world.addRigidBody(b.body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    b.inWorld = true;
    // ApplyBodySettings leaves gravity alone while inWorld is false, so a build has to set it
    // here.
    ApplyGravity(b);
    if (b.kinematic) {
        b.body->setLinearVelocity(btVector3(0, 0, 0));
        b.body->setAngularVelocity(btVector3(0, 0, 0));
        b.body->forceActivationState(DISABLE_DEACTIVATION);
    } else {
        b.body->setLinearVelocity(Bt(linear));
        b.body->setAngularVelocity(Bt(angular));
        // Forced, because setActivationState refuses to leave DISABLE_DEACTIVATION, the state of a
        // body that was kinematic until now.
        b.body->forceActivationState(ACTIVE_TAG);
        b.body->setDeactivationTime(0);
    }
    // The pose just read counts as the last one exchanged with the transform, and the change count
    // from an earlier WriteBack no longer holds.
    b.writtenPosition = tp;
    b.writtenRotation = tq;
    b.poseKnown = false;
    // The number of ancestors: 0 for a root object, 2 for a grandchild.
    b.depth = 0;
    for (const Transform* p = t.parent(); p; p = p->parent())
        ++b.depth;
    for (auto& c : colliders) {
        if (c->mode == Mode::Follower && c->body == &b) c->placePending = true;
    }
}

void PhysicsWorld::Impl::SetSweptCollision(BodyRecord& b)
{
    // A body that moves further in one step than the ball inside its
    // smallest dimension could pass through a thin wall, or the ground,
    // between two steps; past that speed Bullet sweeps a sphere that size
    // along the step and stops the body at what it meets. Slower bodies pay
    // nothing for it.
    if (b.kinematic || b.info.empty) {
        // A threshold of zero turns the sweep off.
        b.body->setCcdMotionThreshold(0);
        return;
    }
    btVector3 lo, hi;
    b.body->getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
    const btVector3 half = (hi - lo) * 0.5f;
    // Half extents of (0.5, 0.1, 2) give 0.1: the sweep starts at 0.05 m per step with a sphere of
    // radius 0.09. The floor keeps a flat shape from getting a zero threshold, which would disable
    // it.
    const btScalar inner = std::max<btScalar>(std::min({half.x(), half.y(), half.z()}), 1e-3f);
    b.body->setCcdMotionThreshold(inner * 0.5f);
    b.body->setCcdSweptSphereRadius(inner * 0.9f);
}

void PhysicsWorld::Impl::ApplyBodySettings(BodyRecord& b)
{
    const Rigidbody& rb = *b.rb;
    // The record caches what was last applied, so an unedited body skips the inertia work below.
    if (rb.mass == b.mass && rb.drag == b.drag && rb.angularDrag == b.angularDrag &&
        rb.sleepThreshold == b.sleepThreshold && rb.useGravity == b.useGravity &&
        rb.constraints == b.constraints) {
        return;
    }
    // Has to be compared before the cached value is overwritten.
    const bool gravityChanged = rb.useGravity != b.useGravity;
    b.mass = rb.mass;
    b.drag = rb.drag;
    b.angularDrag = rb.angularDrag;
    b.sleepThreshold = rb.sleepThreshold;
    b.useGravity = rb.useGravity;
    b.constraints = rb.constraints;

    btRigidBody& body = *b.body;
    // Both flags are cleared so that a body turning dynamic keeps neither. They are written back
    // after setMassProps, which changes them itself.
    int flags = body.getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (b.kinematic) {
        body.setMassProps(0, btVector3(0, 0, 0));
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    } else {
        // Bullet reads a mass of zero as immovable, so a dynamic body gets at least a tiny one.
        const btScalar mass = std::max(rb.mass, 1e-7f);
        btVector3 inertia(0, 0, 0);
        if (b.info.empty) {
            // A body with nothing to collide still turns like a small ball.
            inertia.setValue(0.1f * mass, 0.1f * mass, 0.1f * mass);
        } else {
            body.getCollisionShape()->calculateLocalInertia(mass, inertia);
        }
        body.setMassProps(mass, inertia);
    }
    // setMassProps marks a massless body static; kinematic ones are not.
    body.setCollisionFlags(flags);
    // Keeps Bullet from giving the body the world's gravity when it is added; ApplyGravity decides
    // it instead.
    body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body.setDamping(DampingFor(rb.drag, stepLength), DampingFor(rb.angularDrag, stepLength));
    // A factor of 0 cancels motion on a frozen axis and 1 leaves it free.
    auto factor = [&](RigidbodyConstraints bit) { return HasAny(rb.constraints, bit) ? 0.0f : 1.0f; };
    body.setLinearFactor(btVector3(factor(RigidbodyConstraints::FreezePositionX),
                                   factor(RigidbodyConstraints::FreezePositionY),
                                   factor(RigidbodyConstraints::FreezePositionZ)));
    body.setAngularFactor(btVector3(factor(RigidbodyConstraints::FreezeRotationX),
                                    factor(RigidbodyConstraints::FreezeRotationY),
                                    factor(RigidbodyConstraints::FreezeRotationZ)));
    // The threshold is kinetic energy per kilogram: v^2 / 2 for moving, and
    // w^2 I / 2m for turning, so the turning speed depends on the shape.
    const float energy = std::max(0.0f, rb.sleepThreshold);
    // Matches the inertia of an empty body above; it stands for kinematic bodies, whose inverse
    // mass is zero.
    float inertiaPerMass = 0.1f;
    if (!b.kinematic && body.getInvMass() > 0) {
        const btVector3 inv = body.getInvInertiaDiagLocal();
        float sum = 0;
        int axes = 0;
        for (int i = 0; i < 3; ++i) {
            // Bullet stores inverses, and zero means the axis cannot turn, so it is left out of
            // the average.
            if (inv[i] > 0) {
                sum += 1 / static_cast<float>(inv[i]);
                ++axes;
            }
        }
        if (axes > 0) inertiaPerMass = sum / static_cast<float>(axes) * static_cast<float>(body.getInvMass());
    }
    // An energy of 0.005 gives sqrt(0.01) = 0.1 m/s. With an inertia of 0.4 on each axis and mass
    // 2 the ratio is 0.2, and the turning limit is sqrt(0.01 / 0.2) = 0.22 rad/s.
    body.setSleepingThresholds(std::sqrt(2 * energy),
                               std::sqrt(2 * energy / std::max(inertiaPerMass, 1e-4f)));
    // setMassProps changes the local inertia; this carries it into world axes at the current
    // rotation.
    body.updateInertiaTensor();
    if (gravityChanged && b.inWorld) ApplyGravity(b);
}

void PhysicsWorld::Impl::ApplyGravity(BodyRecord& b)
{
    const bool falls = !b.kinematic && b.rb->useGravity;
    // Zero is set explicitly, so switching gravity off clears the earlier value.
    b.body->setGravity(falls ? Bt(settings.gravity) : btVector3(0, 0, 0));
}

void PhysicsWorld::Impl::WriteBack()
{
    for (BodyRecord* b : writeOrder) {
        // A sleeping body has not moved, so its transform is left unwritten.
        if (!b->body->isActive()) continue;
        const btTransform t = b->body->getWorldTransform() * b->offset.inverse();
        const Vector3 p = Sq(t.getOrigin());
        const Quaternion q = Sq(t.getRotation());
        Transform& tr = b->rb->transform();
        tr.SetPositionAndRotation(p, q);
        b->writtenPosition = p;
        b->writtenRotation = q;
        // Parents are written first, so the count seen here includes theirs.
        b->poseCount = tr.changeCount();
        b->poseKnown = true;
        // Queries until the next step, and that step, see the body where it is now.
        world.updateSingleAabb(b->body.get());
    }
    // A second pass, so followers are placed once all the bodies have their new transforms.
    for (BodyRecord* b : writeOrder) {
        if (!b->body->isActive()) continue;
        for (ColliderRecord* c : b->followers)
            PlaceFollower(*c);
    }
}


void PhysicsWorld::Add(Rigidbody& body)
{
    // A body that already has a record is left alone, so enabling it twice adds nothing.
    if (body.record_ || !body.attached()) return;
    auto rec = std::make_unique<BodyRecord>();
    rec->rb = &body;
    rec->serial = impl_->nextSerial++;
    // The list holds owning pointers, so this address stays valid when the list grows.
    body.record_ = rec.get();
    impl_->bodies.push_back(std::move(rec));
    impl_->structureDirty = true;
}

void PhysicsWorld::Remove(Rigidbody& body)
{
    Impl& m = *impl_;
    BodyRecord* rec = body.record_;
    if (!rec) return;
    // For a parked body the component's own fields are the current ones, as in BodyVelocity, and
    // must not be overwritten.
    if (rec->body && !rec->parked) {
        body.velocity_ = Sq(rec->body->getLinearVelocity());
        body.angularVelocity_ = Sq(rec->body->getAngularVelocity());
    }
    body.record_ = nullptr;
    m.RemoveBodyFromWorld(*rec);
    for (auto& j : m.joints) {
        if (j->a == rec || j->b == rec) {
            // A joint that loses its partner holds on to the world instead.
            if (j->b == rec) j->haveFrameB = false;
            // Both ends are cleared, so no joint keeps the address of the record freed below.
            j->a = j->b = nullptr;
            j->rebuild = true;
        }
    }
    for (auto& c : m.colliders) {
        if (c->body == rec) {
            m.Detach(*c);
            c->body = nullptr;
        }
    }
    // The write order holds plain pointers, so the entry goes before the erase from bodies
    // destroys the record.
    m.writeOrder.erase(std::remove(m.writeOrder.begin(), m.writeOrder.end(), rec), m.writeOrder.end());
    m.bodies.erase(
        std::remove_if(m.bodies.begin(), m.bodies.end(), [&](const auto& p) { return p.get() == rec; }),
        m.bodies.end());
    m.structureDirty = true;
}


// ---------------------------------------------------------------------------
// Body state

Vector3 PhysicsWorld::BodyVelocity(const Rigidbody& rb, bool angular)
{
    BodyRecord& b = *rb.record_;
    impl_->EnsureBody(b);
    if (!b.body || b.parked) return angular ? rb.angularVelocity_ : rb.velocity_;
    return Sq(angular ? b.body->getAngularVelocity() : b.body->getLinearVelocity());
}

void PhysicsWorld::SetBodyVelocity(const Rigidbody& rb, Vector3 value, bool angular)
{
    BodyRecord& b = *rb.record_;
    impl_->EnsureBody(b);
    // A kinematic body takes its motion from its transform, so the value is not applied to it.
    if (!b.body || b.kinematic) return;
    if (angular) {
        b.body->setAngularVelocity(Bt(value));
    } else {
        b.body->setLinearVelocity(Bt(value));
    }
    // Bullet does not move sleeping bodies, so a new speed has to wake this one. Setting zero
    // leaves a sleeper asleep.
    if (value.sqrMagnitude() > 0) b.body->activate(true);
}

Vector3 PhysicsWorld::BodyCenterOfMass(const Rigidbody& rb)
{
    BodyRecord& b = *rb.record_;
    impl_->EnsureBody(b);
    // Without a usable Bullet body the object's origin stands in for the centre.
    if (!b.body || b.parked) return rb.transform().position();
    return Sq(b.body->getCenterOfMassPosition());
}

void PhysicsWorld::ApplyForce(const Rigidbody& rb, Vector3 value, const Vector3* worldPoint, ForceMode mode,
                              bool torque)
{
    BodyRecord& b = *rb.record_;
    impl_->EnsureBody(b);
    if (!b.body || b.kinematic || value.sqrMagnitude() == 0) return;
    btRigidBody& body = *b.body;
    const btVector3 v = Bt(value);
    // An inverse mass of zero means immovable; it yields 0 here and not a division by zero.
    const btScalar mass = body.getInvMass() > 0 ? 1 / body.getInvMass() : 0;
    // Bullet wants the lever arm from the centre of mass, in world axes, not the point itself.
    const btVector3 rel = worldPoint ? Bt(*worldPoint) - body.getCenterOfMassPosition() : btVector3(0, 0, 0);
    if (torque) {
        switch (mode) {
            case ForceMode::Force:
                body.applyTorque(v);
                break;
            case ForceMode::Impulse:
                body.applyTorqueImpulse(v);
                break;
            case ForceMode::Acceleration:
                // The inertia plays no part here: 10 rad/s² over a 0.02 s step adds 0.2 rad/s at
                // once. The angular factor is applied by hand because setAngularVelocity does not
                // respect frozen axes.
                body.setAngularVelocity(body.getAngularVelocity() +
                                        v * Time::fixedDeltaTime * body.getAngularFactor());
                break;
            case ForceMode::VelocityChange:
                body.setAngularVelocity(body.getAngularVelocity() + v * body.getAngularFactor());
                break;
        }
    } else {
        // Mass-free modes scale by the mass and then act as their massive twins.
        const bool scaled = mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange;
        // For mass 2, a velocity change of 3 becomes an impulse of 6, which Bullet divides by the
        // mass to 3 m/s again.
        const btVector3 amount = scaled ? v * mass : v;
        const bool continuous = mode == ForceMode::Force || mode == ForceMode::Acceleration;
        // Bullet gathers forces until the next step, while impulses change the velocity right
        // away.
        if (continuous) {
            if (worldPoint) {
                body.applyForce(amount, rel);
            } else {
                body.applyCentralForce(amount);
            }
        } else if (worldPoint) {
            body.applyImpulse(amount, rel);
        } else {
            body.applyCentralImpulse(amount);
        }
    }
    body.activate(true);
}

bool PhysicsWorld::BodySleeping(const Rigidbody& rb)
{
    BodyRecord& b = *rb.record_;
    impl_->EnsureBody(b);
    // A kinematic body, or one without a Bullet body, is reported as awake.
    return b.body && !b.kinematic && !b.body->isActive();
}

void PhysicsWorld::SetBodySleeping(const Rigidbody& rb, bool sleep)
{
    BodyRecord& b = *rb.record_;
    impl_->EnsureBody(b);
    if (!b.body || b.kinematic) return;
    if (sleep) {
        // Speed is cleared first, or the body would resume its old motion on waking.
        b.body->setLinearVelocity(btVector3(0, 0, 0));
        b.body->setAngularVelocity(btVector3(0, 0, 0));
        b.body->forceActivationState(ISLAND_SLEEPING);
    } else {
        b.body->activate(true);
    }
}


}  // namespace sq
