/*
 * Gives each attached Collider a record and turns that record into Bullet collision state. Add
 * only registers the record and marks the structure dirty; DesiredMode, MakeShape and CreateObject
 * are the steps that choose its role, build its shape and put an object in the world. CreateObject
 * relies on the mode, body and shape already being set, and a follower is not positioned until
 * PlaceFollower runs. Detach takes a record back to Unbuilt, and Remove uses it before the record
 * is destroyed. Record addresses must stay stable, because colliders, bodies and Bullet user
 * pointers refer to them directly.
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

// ---------------------------------------------------------------------------
// Colliders

BodyRecord* PhysicsWorld::Impl::FindBody(const Collider& c) const
{
    // The walk starts at the collider's own object, so the nearest body wins. A Rigidbody that has
    // no record is passed over and the search goes on to the ancestors.
    for (const Transform* t = &c.transform(); t; t = t->parent()) {
        for (const auto& comp : t->gameObject().components()) {
            if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->record_) return rb->record_;
        }
    }
    return nullptr;
}

Mode PhysicsWorld::Impl::DesiredMode(ColliderRecord& c, BodyRecord* body, ColliderKind kind)
{
    // The order of tests matters: a controller keeps its own mode even beneath a body. A trigger
    // box under a body is convex but still ends as a Follower, without the warning; so does a mesh
    // on a kinematic body.
    if (c.controller) return Mode::Controller;
    if (!body) return Mode::Static;
    const bool convex = kind == ColliderKind::Box || kind == ColliderKind::Sphere ||
                        kind == ColliderKind::Capsule || kind == ColliderKind::ConvexMesh;
    if (!c.trigger && convex) return Mode::Child;
    if (!c.trigger && !body->rb->isKinematic && !c.warned) {
        c.warned = true;
        Debug::LogWarning(
            "Collider on " + c.collider->gameObject().name +
                " is a triangle mesh or terrain on a moving body; it follows the body but does not push "
                "it (make the mesh convex)",
            c.collider);
    }
    return Mode::Follower;
}

void PhysicsWorld::Impl::Detach(ColliderRecord& c)
{
    // A Child's shape belongs to its body, so the body leaves the world and is flagged for
    // rebuilding. The body pointer and the followers list are left as they are; Remove unlinks the
    // follower itself.
    if (c.mode == Mode::Child && c.body) {
        RemoveBodyFromWorld(*c.body);
        c.body->rebuild = true;
        structureDirty = true;
    }
    // The world holds a plain pointer to the object, so it must be taken out before the object is
    // freed.
    if (c.object && c.inWorld) world.removeCollisionObject(c.object.get());
    c.inWorld = false;
    c.object.reset();
    c.placePending = false;
    c.childIndex = -1;
    c.mode = Mode::Unbuilt;
}

void PhysicsWorld::Impl::MakeShape(ColliderRecord& c, Vector3 scale)
{
    std::string problem;
    c.shape = detail::BuildShape(*c.collider, c.geometry, scale, &problem);
    c.scale = scale;
    // The warned flag is shared with DesiredMode, so once either message has been logged the other
    // stays silent while the flag is set.
    if (!problem.empty() && !c.warned) {
        c.warned = true;
        Debug::LogError(c.collider->type().name + " on " + c.collider->gameObject().name + ": " + problem,
                        c.collider);
    }
}

btTransform PhysicsWorld::Impl::ShapeWorldFrame(const ColliderRecord& c) const
{
    const ShapePose p = c.collider->pose();
    btTransform t = Bt(p.position, p.rotation);
    // The shape's offset is in the collider's frame and has to be turned before it is added. With
    // the collider at (10, 0, 0), turned 180 degrees about y, an offset of (1, 0, 0) gives an
    // origin of (9, 0, 0).
    t.setOrigin(t.getOrigin() + t.getBasis() * Bt(c.shape.offset));
    return t;
}

void PhysicsWorld::Impl::CreateObject(ColliderRecord& c)
{
    c.object = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *c.object;
    o.setCollisionShape(c.shape.shape.get());
    o.setFriction(kFriction);
    // Queries get back from a Bullet object to its collider through this pointer, so the record
    // must outlive the object. The info is refilled in place below, which keeps the address valid.
    o.setUserPointer(&c.info);
    GameObject& go = c.collider->gameObject();
    c.info = ProxyInfo{};
    c.info.layer = go.layer;
    c.info.trigger = c.trigger;
    c.info.collider = &c;
    c.info.gameObject = &go;
    int flags = c.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
    // Contacts with a height field go through the world's contact callback,
    // which gives them the faces' normals at inner edges and corners.
    if (c.shape.shape->getShapeType() == TERRAIN_SHAPE_PROXYTYPE)
        flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (c.mode == Mode::Static) {
        flags |= btCollisionObject::CF_STATIC_OBJECT;
        const ShapePose p = c.collider->pose();
        c.lastPosition = p.position;
        c.lastRotation = p.rotation;
        o.setWorldTransform(ShapeWorldFrame(c));
    } else {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        c.info.mover = true;
        c.info.controller = c.mode == Mode::Controller;
        c.info.body = c.body;
        if (c.mode == Mode::Controller) {
            const ShapePose p = c.collider->pose();
            c.lastPosition = p.position;
            c.lastRotation = p.rotation;
            o.setWorldTransform(ShapeWorldFrame(c));
        } else {
            // A follower's place depends on its body's transform, so it is left to PlaceFollower.
            c.placePending = true;
        }
    }
    // This replaces the whole flag set, including the static flag a new Bullet object starts with,
    // so a mover does not end up both static and kinematic.
    o.setCollisionFlags(flags);
    world.addCollisionObject(&o, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    // Scenery sleeps, so Bullet never tests it against other scenery; moving
    // objects stay awake so what they move into is found.
    o.forceActivationState(c.mode == Mode::Static ? ISLAND_SLEEPING : DISABLE_DEACTIVATION);
    c.inWorld = true;
}

void PhysicsWorld::Impl::PlaceFollower(ColliderRecord& c)
{
    if (c.mode != Mode::Follower || !c.object || !c.body || !c.body->body) return;
    // The offset from the body is captured once and then reused, so the follower moves rigidly
    // with it. If the body is at x = 5 and the shape at x = 7, the offset is 2, and moving the
    // body to x = 10 puts the shape at 12. When the body is not ready, the early return leaves the
    // capture pending.
    if (c.placePending) {
        c.placePending = false;
        c.inBody = c.body->body->getWorldTransform().inverse() * ShapeWorldFrame(c);
    }
    c.object->setWorldTransform(c.body->body->getWorldTransform() * c.inBody);
    // Bullet finds candidates by their stored bounds, which would otherwise still describe the old
    // place.
    if (c.inWorld) world.updateSingleAabb(c.object.get());
}

Collider* PhysicsWorld::Impl::ColliderAt(const ProxyInfo& info, int part) const
{
    if (info.collider) return info.collider->collider;
    if (!info.body || info.body->children.empty()) return nullptr;
    const auto& kids = info.body->children;
    // The part number selects a child only when there are several, so children must keep the order
    // of the body's compound shape. With one child, or a part out of range such as -1, the first
    // child is the answer.
    if (kids.size() > 1 && part >= 0 && static_cast<size_t>(part) < kids.size())
        return kids[static_cast<size_t>(part)]->collider;
    return kids[0]->collider;
}


// ---------------------------------------------------------------------------
// Components joining and leaving

void PhysicsWorld::Add(Collider& collider)
{
    // Adding a collider twice, or one that is not attached, does nothing.
    if (collider.record_ || !collider.attached()) return;
    auto rec = std::make_unique<ColliderRecord>();
    rec->collider = &collider;
    rec->controller = dynamic_cast<CharacterController*>(&collider);
    rec->serial = impl_->nextSerial++;
    collider.record_ = rec.get();
    impl_->colliders.push_back(std::move(rec));
    impl_->colliderEntriesStale = true;
    impl_->structureDirty = true;
}

void PhysicsWorld::Remove(Collider& collider)
{
    Impl& m = *impl_;
    ColliderRecord* rec = collider.record_;
    if (!rec) return;
    collider.record_ = nullptr;
    // The body's list holds plain pointers, so the record must leave it before being destroyed.
    if (rec->body) {
        auto& followers = rec->body->followers;
        followers.erase(std::remove(followers.begin(), followers.end(), rec), followers.end());
    }
    m.Detach(*rec);
    auto it =
        std::find_if(m.colliders.begin(), m.colliders.end(), [&](const auto& p) { return p.get() == rec; });
    // Holds the record until the function returns, since its serial is still read after the list
    // entry has been erased.
    std::unique_ptr<ColliderRecord> owned;
    if (it != m.colliders.end()) {
        owned = std::move(*it);
        m.colliders.erase(it);
    }
    m.colliderEntriesStale = true;
    m.structureDirty = true;
    // Last, since the objects it tells may do anything, this world included.
    // Inside a teardown walk (the object deactivating or dying) the news
    // waits for the walk to end.
    const bool walking = collider.attached() && !collider.gameObject().activeInHierarchy();
    m.events.Forget(rec->serial, walking);
}


Rigidbody* PhysicsWorld::AttachedBody(const Collider& collider)
{
    if (!collider.record_) return nullptr;
    // Attachment is settled by the rebuild, so a pending one runs first and the record is read
    // afresh afterwards. A collider with no body gives null.
    if (impl_->structureDirty) impl_->RebuildStructure();
    const ColliderRecord* rec = collider.record_;
    return rec && rec->body ? rec->body->rb : nullptr;
}


}  // namespace sq
