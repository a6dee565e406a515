#include "platform/physics/bullet/WorldRecords.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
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

namespace {

// Bullet's one hook for new contact points: a point on a height field's inner
// edge or corner gets the normal of the faces around it.
bool AdjustTerrainContact(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int part0, int index0,
                          const btCollisionObjectWrapper* w1, int part1, int index1)
{
    auto terrain = [](const btCollisionObjectWrapper* w) {
        return w->getCollisionObject()->getCollisionShape()->getShapeType() == TERRAIN_SHAPE_PROXYTYPE;
    };
    if (terrain(w1)) {
        btAdjustInternalEdgeContacts(cp, w1, w0, part1, index1);
    } else if (terrain(w0)) {
        btAdjustInternalEdgeContacts(cp, w0, w1, part0, index0);
    }
    return false;
}

// A step visits entries in order and reads the record, component, object
// and transform each points to, which lie anywhere in memory. They are asked
// for this many entries ahead, which is time enough for them to arrive.
constexpr size_t kAhead = 6;


}  // namespace

PhysicsWorld::Impl::Impl()
{
    // A process-wide pointer in Bullet; every world sets the same function.
    gContactAddedCallback = AdjustTerrainContact;
    filter.settings = &settings;
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    // Static objects never move on their own; we refresh their boxes when we move them.
    world.setForceUpdateAllAabbs(false);
    if (Engine* e = Engine::currentOrNull()) settings.Load(e->options().assetsDir + "/physics.json");
    appliedGravity = settings.gravity;
    world.setGravity(Bt(settings.gravity));
    stepLength = Time::fixedDeltaTime > 0 ? Time::fixedDeltaTime : 0.02f;
}

PhysicsWorld::Impl::~Impl()
{
    for (auto& j : joints) {
        DropConstraint(*j);
        if (j->joint) j->joint->record_ = nullptr;
    }
    for (auto& b : bodies) {
        RemoveBodyFromWorld(*b);
        if (b->rb) b->rb->record_ = nullptr;
    }
    for (auto& c : colliders) {
        Detach(*c);
        if (c->collider) c->collider->record_ = nullptr;
    }
}

// ---------------------------------------------------------------------------
// Preparing

void PhysicsWorld::Impl::Prepare()
{
    if (filtersDirty) RefreshAllProxies();
    SyncColliders();
    SyncJoints();
    WatchBodies();
    if (structureDirty) RebuildStructure();
    SyncBodies();
    syncedFrame = Time::frameCount;
}

void PhysicsWorld::Impl::PrepareQueries()
{
    // Once a frame is enough for queries; a step always prepares afresh.
    if (structureDirty || filtersDirty || syncedFrame != Time::frameCount) Prepare();
}

void PhysicsWorld::Impl::EnsureBody(BodyRecord& b)
{
    if (structureDirty) RebuildStructure();
    if (b.rb && b.rb->isKinematic != b.kinematic) {
        b.rebuild = true;
        RebuildStructure();
    }
    if (b.body) ApplyBodySettings(b);
}

void PhysicsWorld::Impl::ListColliders()
{
    colliderEntriesStale = false;
    colliderEntries.clear();
    for (auto& c : colliders)
        colliderEntries.push_back({c.get(), c->collider, &c->collider->gameObject(), &c->collider->transform()});
}

void PhysicsWorld::Impl::SyncColliders()
{
    if (colliderEntriesStale) ListColliders();
    const size_t n = colliderEntries.size();
    for (size_t i = 0; i < n; ++i) {
        if (i + kAhead < n) {
            const ColliderEntry& next = colliderEntries[i + kAhead];
            const char* record = reinterpret_cast<const char*>(next.record);
            PrefetchSpan(record, record + 3 * 64 - 1);
            // Its vtable, and its own fields after its base (a shape's size, a mesh's lists).
            const char* component = reinterpret_cast<const char*>(next.collider);
            PrefetchSpan(component, component + 2 * 64 - 1);
            __builtin_prefetch(&next.gameObject->layer);
            next.transform->PrefetchLocals();
        }
        const ColliderEntry& e = colliderEntries[i];
        ColliderRecord& c = *e.record;
        if (c.mode == Mode::Unbuilt || c.rebuild) {
            c.poseKnown = false;
            structureDirty = true;
            continue;
        }
        const bool trigger = !c.controller && e.collider->isTrigger;
        if (trigger != c.trigger || !(e.collider->geometry() == c.geometry)) {
            c.rebuild = true;
            c.poseKnown = false;
            structureDirty = true;
            continue;
        }
        if (c.object && e.gameObject->layer != c.info.layer) {
            c.info.layer = e.gameObject->layer;
            if (c.inWorld) world.refreshBroadphaseProxy(c.object.get());
        }
        // The pose only when the transform says it changed: a standing prop
        // costs a look at a counter, not a walk up its parents.
        const uint32_t count = e.transform->changeCount();
        if (c.poseKnown && count == c.poseCount) continue;
        c.poseKnown = true;
        c.poseCount = count;
        // A body's part moves with its body: of its pose only the scale is ours to check.
        const bool placed = c.mode == Mode::Static || c.mode == Mode::Controller;
        const ShapePose p = placed ? e.collider->pose()
                                   : ShapePose{Vector3::zero(), Quaternion::identity(), e.transform->lossyScale()};
        if (!(p.scale == c.scale)) {
            c.rebuild = true;
            c.poseKnown = false;
            structureDirty = true;
            continue;
        }
        if (placed && (!Same(p.position, c.lastPosition) || !Same(p.rotation, c.lastRotation))) {
            c.lastPosition = p.position;
            c.lastRotation = p.rotation;
            c.object->setWorldTransform(ShapeWorldFrame(c));
            if (c.mode == Mode::Static && c.trigger && !c.info.mover) BecomeMovingTrigger(c);
            if (c.inWorld) world.updateSingleAabb(c.object.get());
        }
    }
}

void PhysicsWorld::Impl::SyncJoints()
{
    auto check = [&](JointRecord& j) {
        const CharacterJoint& cj = *j.joint;
        if (j.rebuild || j.connected.get() != cj.connectedBody.get() || !(j.anchor == cj.anchor) ||
            !(j.axis == cj.axis) || !(j.swingAxis == cj.swingAxis) || j.low != cj.lowTwistLimit ||
            j.high != cj.highTwistLimit || j.swing1 != cj.swing1Limit || j.swing2 != cj.swing2Limit) {
            j.rebuild = true;
            structureDirty = true;
        }
    };
    // A joint without a constraint reads its settings afresh when it is made;
    // between steps that rebuild anyway, every joint is looked at.
    if (structureDirty) {
        for (auto& j : joints)
            check(*j);
    } else {
        for (JointRecord* j : builtJoints)
            check(*j);
    }
}

void PhysicsWorld::Impl::WatchBodies()
{
    // Before the settings below: a body's gravity force is taken from its mass.
    if (!(settings.gravity == appliedGravity)) {
        appliedGravity = settings.gravity;
        world.setGravity(Bt(appliedGravity));
        for (auto& b : bodies) {
            if (b->body) ApplyGravity(*b);
        }
    }
    auto flag = [&](BodyRecord& b) {
        b.rebuild = true;
        structureDirty = true;
    };
    if (structureDirty) {
        for (auto& b : bodies) {
            if (b->rebuild || b->rb->isKinematic != b->kinematic) {
                flag(*b);
            } else if (b->inWorld) {
                ApplyBodySettings(*b);
            }
        }
        return;
    }
    const size_t n = live.size();
    for (size_t i = 0; i < n; ++i) {
        if (i + kAhead < n) {
            const LiveBody& next = live[i + kAhead];
            PrefetchSpan(&next.rb->mass, &next.rb->sleepThreshold);
            const char* record = reinterpret_cast<const char*>(next.record);
            PrefetchSpan(record, record + 64 - 1);
        }
        const LiveBody& e = live[i];
        if (e.rb->isKinematic != e.record->kinematic) {
            flag(*e.record);
        } else {
            ApplyBodySettings(*e.record);
        }
    }
    // All a parked body can do that matters is turn dynamic.
    for (const auto& [rb, b] : parked) {
        if (!rb->isKinematic) flag(*b);
    }
}

void PhysicsWorld::Impl::BecomeMovingTrigger(ColliderRecord& c)
{
    // A trigger without a body of its own that moves (an attack volume under
    // a walking character) is not scenery: as scenery it would never meet
    // sleeping bodies or colliders without bodies. From its first move on it
    // counts as a kinematic mover, as if it had a kinematic body.
    c.info.mover = true;
    c.object->setCollisionFlags((c.object->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                                btCollisionObject::CF_KINEMATIC_OBJECT);
    c.object->forceActivationState(DISABLE_DEACTIVATION);
    if (c.inWorld) world.refreshBroadphaseProxy(c.object.get());
}

void PhysicsWorld::Impl::SyncBodies()
{
    const size_t n = live.size();
    for (size_t i = 0; i < n; ++i) {
        if (i + kAhead < n) {
            const LiveBody& next = live[i + kAhead];
            const char* record = reinterpret_cast<const char*>(next.record);
            PrefetchSpan(record, record + 2 * 64 - 1);
            __builtin_prefetch(&next.gameObject->layer);
            next.transform->PrefetchLocals();
            // Its pose is written when it moved, and its shape and broadphase
            // entry are found through it; the save before the step reads it again.
            PrefetchWhole(next.body);
        }
        // A moved body's box comes from its shape and goes into its broadphase
        // entry and that entry's tree leaf, each found through the one before.
        if (i + 3 < n) {
            const btRigidBody& next = *live[i + 3].body;
            PrefetchSpan(next.getCollisionShape(), reinterpret_cast<const char*>(next.getCollisionShape()) + 127);
            __builtin_prefetch(next.getBroadphaseHandle());
        }
        if (i + 1 < n) {
            if (const auto* proxy = static_cast<const btDbvtProxy*>(live[i + 1].body->getBroadphaseHandle()))
                __builtin_prefetch(proxy->leaf);
        }
        const LiveBody& e = live[i];
        BodyRecord& b = *e.record;
        GameObject& go = *e.gameObject;
        if (go.layer != b.info.layer) {
            b.info.layer = go.layer;
            world.refreshBroadphaseProxy(e.body);
        }
        // The pose only when the transform says it changed.
        const Transform& t = *e.transform;
        const uint32_t count = t.changeCount();
        if (b.poseKnown && count == b.poseCount) continue;
        b.poseKnown = true;
        b.poseCount = count;
        const Vector3 tp = t.position();
        const Quaternion tq = t.rotation();
        bool moved = false;
        if (b.kinematic) {
            if (!Same(tp, b.writtenPosition) || !Same(tq, b.writtenRotation)) {
                // Only the pose: Bullet takes the kinematic velocity from the
                // change since the last step, so the body pushes what it meets.
                const btTransform target = Bt(tp, tq) * b.offset;
                e.body->setWorldTransform(target);
                if (Vector3::Distance(tp, b.writtenPosition) > kKinematicTeleportSpeed * stepLength) {
                    // A jump: no change to take a speed from.
                    e.body->setInterpolationWorldTransform(target);
                    e.body->setLinearVelocity(btVector3(0, 0, 0));
                    e.body->setAngularVelocity(btVector3(0, 0, 0));
                }
                moved = true;
            }
        } else if (Vector3::Distance(tp, b.writtenPosition) > kTeleportDistance ||
                   std::fabs(Quaternion::Dot(tq, b.writtenRotation)) < kTeleportDot) {
            e.body->setCenterOfMassTransform(Bt(tp, tq) * b.offset);
            e.body->activate(true);
            moved = true;
        }
        if (moved) {
            b.writtenPosition = tp;
            b.writtenRotation = tq;
            world.updateSingleAabb(e.body);
            for (ColliderRecord* c : b.followers)
                PlaceFollower(*c);
        }
    }
}

void PhysicsWorld::Impl::ParkBodies()
{
    for (auto& b : bodies) {
        b->shapes = 0;
        b->holds = false;
    }
    for (auto& c : colliders) {
        if (c->body && (c->mode == Mode::Child || c->mode == Mode::Follower)) ++c->body->shapes;
    }
    for (auto& j : joints) {
        BodyRecord* a = j->a;
        BodyRecord* b = j->b;
        if (j->rebuild || !a) {
            const Rigidbody* own = j->joint->GetComponent<Rigidbody>();
            const Rigidbody* partner = j->joint->connectedBody.get();
            a = own ? own->record_ : nullptr;
            b = partner ? partner->record_ : nullptr;
        }
        if (!a || !b || a == b) continue;
        // A kinematic body holding a simulated one by a joint moves it.
        if (!a->rb->isKinematic) b->holds = true;
        if (!b->rb->isKinematic) a->holds = true;
    }
    for (auto& b : bodies) {
        const bool park = b->rb->isKinematic && b->shapes == 0 && !b->holds;
        if (park && (!b->parked || b->rebuild)) {
            Park(*b);
        } else if (!park && b->parked) {
            b->rebuild = true;
        }
    }
}

void PhysicsWorld::Impl::Park(BodyRecord& b)
{
    RemoveBodyFromWorld(b);
    b.parked = true;
    b.rebuild = false;
    b.kinematic = true;
    b.children.clear();
    b.compound.reset();
    if (b.body) b.body->setCollisionShape(&b.emptyShape);
    b.offset = btTransform::getIdentity();
    // Out of the world it moves with nothing: back in, it starts from rest.
    b.rb->velocity_ = Vector3::zero();
    b.rb->angularVelocity_ = Vector3::zero();
}

void PhysicsWorld::Impl::RefreshAllProxies()
{
    filtersDirty = false;
    btCollisionObjectArray& all = world.getCollisionObjectArray();
    for (int i = 0; i < all.size(); ++i)
        world.refreshBroadphaseProxy(all[i]);
}

void PhysicsWorld::Impl::RebuildStructure()
{
    structureDirty = false;
    // Colliders first: which body each belongs to, and in what form.
    for (auto& owned : colliders) {
        ColliderRecord& c = *owned;
        const ColliderGeometry g = c.collider->geometry();
        const bool trigger = !c.controller && c.collider->isTrigger;
        const ShapePose p = c.collider->pose();
        const bool shapeChanged = c.rebuild || c.mode == Mode::Unbuilt || !(g == c.geometry) ||
                                  trigger != c.trigger || !(p.scale == c.scale);
        BodyRecord* body = c.controller ? nullptr : FindBody(*c.collider);
        c.trigger = trigger;
        const Mode mode = DesiredMode(c, body, g.kind);
        if (!shapeChanged && body == c.body && mode == c.mode) continue;
        c.poseKnown = false;
        Detach(c);
        c.geometry = g;
        c.body = body;
        if (shapeChanged) MakeShape(c, p.scale);
        c.rebuild = false;
        if (!c.shape.shape) {
            c.mode = Mode::Inert;
            continue;
        }
        c.mode = mode;
        if (mode == Mode::Child) {
            RemoveBodyFromWorld(*body);
            body->rebuild = true;
        } else {
            CreateObject(c);
        }
    }
    ParkBodies();
    for (auto& b : bodies) {
        if (b->rebuild) BuildBody(*b);
    }
    for (auto& c : colliders) {
        if (c->placePending) PlaceFollower(*c);
    }
    for (auto& j : joints) {
        // A joint waiting for a parked body is made once both of its bodies are back.
        const bool waiting = !j->constraint && (!j->a || (j->a->inWorld && (!j->b || j->b->inWorld)));
        if (j->rebuild || waiting) BuildJoint(*j);
    }
    for (auto& b : bodies)
        b->followers.clear();
    for (auto& c : colliders) {
        if (c->mode == Mode::Follower && c->body) c->body->followers.push_back(c.get());
    }
    // Everything flagged above was handled in this pass, in dependency order.
    structureDirty = false;
    writeOrder.clear();
    live.clear();
    parked.clear();
    for (auto& b : bodies) {
        if (b->inWorld) {
            live.push_back({b.get(), b->rb, &b->rb->gameObject(), &b->rb->transform(), b->body.get()});
            if (!b->kinematic) writeOrder.push_back(b.get());
        } else if (b->parked) {
            parked.emplace_back(b->rb, b.get());
        }
    }
    builtJoints.clear();
    for (auto& j : joints) {
        if (j->constraint) builtJoints.push_back(j.get());
    }
    std::stable_sort(writeOrder.begin(), writeOrder.end(),
                     [](const BodyRecord* x, const BodyRecord* y) { return x->depth < y->depth; });
}


}  // namespace sq
