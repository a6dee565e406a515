/*
 * Runs rigid-body simulation and spatial queries on a Bullet world that mirrors the scene's
 * colliders, bodies and joints. Add and Remove create or destroy records and mark the structure
 * dirty; the Bullet objects are built later, when Prepare compares records with their components
 * and RebuildStructure works through the changes. FixedStep prepares, steps Bullet once, writes
 * simulated poses back to the transforms and then passes touches and contacts to the event
 * tracker. Queries sync through PrepareQueries first. The Bullet objects placed in the world point
 * to a ProxyInfo, by which the pair filter, the callbacks and ColliderAt get from a hit back to a
 * component.
 */
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btSubSimplexConvexCast.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>
#include <btBulletDynamicsCommon.h>

#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsEvents.h"
#include "platform/physics/PhysicsSettings.h"
#include "platform/physics/PhysicsShapes.h"
#include "platform/physics/Rigidbody.h"

namespace sq {

namespace {

btVector3 Bt(Vector3 v)
{
    return {v.x, v.y, v.z};
}
btQuaternion Bt(Quaternion q)
{
    return {q.x, q.y, q.z, q.w};
}
btTransform Bt(Vector3 p, Quaternion q)
{
    return btTransform(Bt(q), Bt(p));
}
Vector3 Sq(const btVector3& v)
{
    return {v.x(), v.y(), v.z()};
}
Quaternion Sq(const btQuaternion& q)
{
    return Quaternion{q.x(), q.y(), q.z(), q.w()}.normalized();
}

bool Same(Vector3 a, Vector3 b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
bool Same(Quaternion a, Quaternion b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

// Contacts up to this far apart count as touching, for events and overlaps.
constexpr float kContactOffset = 0.01f;
// The default surface: no bounce, moderate friction.
constexpr float kFriction = 0.6f;
// A dynamic body whose transform moved this much since the last step was
// moved by game code, not by us: it is teleported there.
constexpr float kTeleportDistance = 1e-4f;
// For unit quaternions the absolute dot product is the cosine of half the angle between them. One
// millionth below 1 is a half angle of about 0.0014 rad, so turns beyond roughly 0.16 degrees
// count as moved.
constexpr float kTeleportDot = 1.0f - 1e-6f;

// Damping in Bullet multiplies velocity by (1 - d)^dt; drag as the scene
// gives it multiplies by 1 / (1 + drag dt) per step.
float DampingFor(float drag, float dt)
{
    // Written as negated comparisons so that NaN also ends here, with no damping.
    if (!(drag > 0) || !(dt > 0)) return 0.0f;
    // Solves (1 - d)^dt = 1 / (1 + drag dt) for d. With drag 1 and dt 0.02, keep is 0.9804, its
    // 50th power is 0.3715 and d is 0.6285; Bullet then takes 0.3715^0.02 = 0.9804 per step, as
    // wanted.
    const double keep = 1.0 / (1.0 + static_cast<double>(drag) * dt);
    return static_cast<float>(std::clamp(1.0 - std::pow(keep, 1.0 / dt), 0.0, 1.0));
}

// Our code refreshes an object's box whenever it moves one, and after each
// step for the bodies the step moved; Bullet's own pass over every object at
// the start of a step would only do it again.
class SteppedWorld final : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    // Does what the base class does, minus the pass over all boxes. Code that moves an object must
    // therefore call updateSingleAabb itself, or the pairs found here come from a stale box.
    void performDiscreteCollisionDetection() override
    {
        computeOverlappingPairs();
        if (m_dispatcher1) {
            m_dispatcher1->dispatchAllCollisionPairs(m_broadphasePairCache->getOverlappingPairCache(),
                                                     getDispatchInfo(), m_dispatcher1);
        }
    }
};

}  // namespace

namespace detail {

struct BodyRecord;
struct ColliderRecord;

// What the pair filter and the queries know of one Bullet object.
struct ProxyInfo {
    int layer = 0;
    bool trigger = false;  // reports, never blocks
    bool mover = false;    // a body's part or a controller: may start trigger events
    bool dynamic = false;  // simulated: may start contact events
    bool controller = false;
    bool empty = false;                  // a body without colliders touches nothing
    ColliderRecord* collider = nullptr;  // objects of one collider
    // Followers carry their body here as well, so ShouldPair can keep a body from meeting its own
    // triggers and meshes.
    BodyRecord* body = nullptr;          // the body the object is, or follows
    GameObject* gameObject = nullptr;
};

enum class Mode : uint8_t {
    Unbuilt,     // waiting for the next rebuild
    Inert,       // nothing to build (an empty mesh)
    Static,      // own object, scenery
    Child,       // part of its body's shape
    Follower,    // own object carried by its body (triggers, meshes)
    Controller,  // own object moved by CharacterController::Move
};

// Held by unique_ptr in Impl::colliders, so its address stays fixed while the vector grows.
// Collider::record_, info.collider and the Bullet object's user pointer all rely on that.
struct ColliderRecord {
    Collider* collider = nullptr;
    CharacterController* controller = nullptr;
    // Joining order. It decides which collider of a touching pair comes first, orders
    // OverlapSphere results and identifies the collider to the event tracker.
    uint32_t serial = 0;
    Mode mode = Mode::Unbuilt;
    BodyRecord* body = nullptr;
    ColliderGeometry geometry;  // as built
    Vector3 scale;              // as built
    bool trigger = false;
    // Asks for a new shape and not just a new place in the structure; RebuildStructure clears it.
    bool rebuild = true;
    // Shared by the shape error in MakeShape and the moving-mesh warning in DesiredMode, so one
    // record logs at most one of the two.
    bool warned = false;
    // Set when inBody is out of date; the next PlaceFollower measures it again from the current
    // poses before using it.
    bool placePending = false;
    int childIndex = -1;
    BuiltShape shape;
    // Declared after shape, so it is destroyed first and does not outlive the shape it points to.
    std::unique_ptr<btCollisionObject> object;
    ProxyInfo info;
    btTransform inBody = btTransform::getIdentity();  // Child, Follower: frame in the body's frame
    Vector3 lastPosition;                             // Static, Controller: pose last pushed
    Quaternion lastRotation;
    bool inWorld = false;
};

// Ties a Rigidbody to its Bullet body. The two poses differ by offset: Bullet's pose is the
// transform's pose times offset, and WriteBack undoes that with the inverse.
struct BodyRecord {
    Rigidbody* rb = nullptr;
    uint32_t serial = 0;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    // Gives a body without colliders a shape to hold, since Bullet bodies need one; info.empty
    // keeps it from pairing.
    btEmptyShape emptyShape;
    // The order matters: with several children, an entry's position here is also its index in the
    // compound, which is how ColliderAt reads the part number of a hit.
    std::vector<ColliderRecord*> children;
    btTransform offset = btTransform::getIdentity();  // centre-of-mass frame in the transform's frame
    ProxyInfo info;
    bool rebuild = true;
    bool inWorld = false;
    // Number of ancestors of the transform, used to write parents before their children.
    int depth = 0;
    // Settings as applied, to notice edits.
    float mass = 0, drag = 0, angularDrag = 0, sleepThreshold = 0;
    bool kinematic = false, useGravity = true;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    // SyncBodies compares the transform with this pose to tell a move by game code from one
    // WriteBack made.
    Vector3 writtenPosition;  // transform pose as last written or taken
    Quaternion writtenRotation;
    // Taken just before the solver runs, so a contact can carry the approach velocity and not the
    // one left after the collision was resolved.
    Vector3 preStepVelocity;
};

// Keeps the joint's settings as last built, so that SyncColliders can notice edits, and the rest
// frame on the partner's side, which outlives single rebuilds of the constraint.
struct JointRecord {
    CharacterJoint* joint = nullptr;
    uint32_t serial = 0;
    std::unique_ptr<btConeTwistConstraint> constraint;
    BodyRecord* a = nullptr;
    BodyRecord* b = nullptr;
    Ref<Rigidbody> connected;  // the partner frameInB was taken for
    bool haveFrameB = false;
    // Kept relative to the transform and not to the Bullet body, because the body's offset can
    // change whenever its colliders do.
    btTransform frameInB =
        btTransform::getIdentity();  // joint frame in the partner's transform frame, or the world
    bool rebuild = true;
    bool warned = false;
    Vector3 anchor, axis, swingAxis;
    float low = 0, high = 0, swing1 = 0, swing2 = 0;
};

}  // namespace detail

using detail::BodyRecord;
using detail::BuiltShape;
using detail::ColliderRecord;
using detail::JointRecord;
using detail::Mode;
using detail::ProxyInfo;

namespace {

// Gives null for objects without a user pointer, such as the probe sphere of OverlapSphere, so
// callers must test the result.
const ProxyInfo* InfoOf(const btCollisionObject* o)
{
    return o ? static_cast<const ProxyInfo*>(o->getUserPointer()) : nullptr;
}
const ProxyInfo* InfoOf(const btBroadphaseProxy* p)
{
    return InfoOf(static_cast<const btCollisionObject*>(p->m_clientObject));
}

// Who meets whom, as engines usually have it: scenery never meets scenery;
// triggers need a moving party; solid contacts need a simulated body.
bool ShouldPair(const ProxyInfo& a, const ProxyInfo& b, const PhysicsSettings& s)
{
    if (a.empty || b.empty) return false;
    // Parts of one body, its followers included, do not meet. The null test matters: scenery and
    // controllers have no body, and two nulls must not count as the same one.
    if (a.body && a.body == b.body) return false;
    if (!s.Collides(a.layer, b.layer)) return false;
    // Comes before the controller rule, so two controllers are kept apart as solids while a
    // trigger still notices a controller.
    if (a.trigger || b.trigger) return a.mover || b.mover;
    if (a.controller && b.controller) return false;
    // A controller against scenery gives false here, since neither is dynamic; its own sweeps
    // handle walls and floors. A controller against a dynamic body does pair, so the solver can
    // push the body off the capsule.
    return a.dynamic || b.dynamic;
}

// Once installed, Bullet asks this in place of comparing group and mask bits, which is why objects
// are added with filters that let everything through.
struct PairFilter final : btOverlapFilterCallback {
    const PhysicsSettings* settings = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override
    {
        const ProxyInfo* a = InfoOf(p0);
        const ProxyInfo* b = InfoOf(p1);
        if (!a || !b) return true;
        return ShouldPair(*a, *b, *settings);
    }
};

bool QuerySees(const ProxyInfo* i, int32_t mask, bool triggers)
{
    if (!i || i->empty) return false;
    if (i->trigger && !triggers) return false;
    // The mask is shifted as unsigned so that layer 31 and the mask -1 work. Mask 8 sees layer 3,
    // since 8 >> 3 is 1. A layer outside the valid range has no bit and is seen by any mask.
    return PhysicsSettings::ValidLayer(i->layer) ? ((static_cast<uint32_t>(mask) >> i->layer) & 1u) != 0
                                                 : true;
}

// What a character controller's capsule collides with.
struct ControllerFilter {
    const btCollisionObject* self = nullptr;
    const PhysicsSettings* settings = nullptr;
    const Transform* root = nullptr;
    int layer = 0;
    bool moversOnly = false;
    bool Accept(const btCollisionObject* o) const
    {
        if (o == self) return false;
        const ProxyInfo* i = InfoOf(o);
        // Triggers do not block. With moversOnly set, scenery is passed over too, leaving body
        // parts and other controllers.
        if (!i || i->empty || i->trigger || (moversOnly && !i->mover)) return false;
        if (!settings->Collides(layer, i->layer)) return false;
        // Leaves out what hangs below the controller's own transform, which would otherwise stop
        // it at once. For a body's object the test is on the body's GameObject, not on its single
        // colliders.
        return !(root && i->gameObject && i->gameObject->transform().IsChildOf(*root));
    }
};

struct RayCallback final : btCollisionWorld::ClosestRayResultCallback {
    RayCallback(const btVector3& from, const btVector3& to) : ClosestRayResultCallback(from, to) {}
    int32_t mask = -1;
    bool triggers = true;
    int part = -1;
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        return QuerySees(InfoOf(proxy), mask, triggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override
    {
        // Bullet reports a triangle index for meshes and the child index for compounds in the same
        // field. It is noted on each call, and as calls come for ever nearer hits, the last value
        // belongs to the closest one.
        part = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }
};

struct AllRayCallback final : btCollisionWorld::RayResultCallback {
    struct Hit {
        const btCollisionObject* object;
        float fraction;
        btVector3 normal;
        int part;
    };
    int32_t mask = -1;
    bool triggers = true;
    std::vector<Hit> hits;
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        return QuerySees(InfoOf(proxy), mask, triggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override
    {
        m_collisionObject = r.m_collisionObject;
        const btVector3 n = normalInWorldSpace
                                ? r.m_hitNormalLocal
                                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        hits.push_back({r.m_collisionObject, static_cast<float>(r.m_hitFraction), n,
                        r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1});
        // Returning the untouched fraction, still 1, keeps the ray at full length. Passing back
        // the hit's fraction would make Bullet skip everything behind it.
        return m_closestHitFraction;
    }
};

struct OverlapCallback final : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* self = nullptr;
    int32_t mask = -1;
    bool triggers = true;
    // May name the same object and part several times, once for each contact point; OverlapSphere
    // removes the repeats.
    std::vector<std::pair<const btCollisionObject*, int>> found;
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        return QuerySees(InfoOf(proxy), mask, triggers);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override
    {
        if (cp.getDistance() > 1e-4f) return 0;
        // Bullet may put the probe on either side of the pair, so the other object and its part
        // index are picked by comparing with self.
        if (w0->getCollisionObject() == self) {
            found.emplace_back(w1->getCollisionObject(), index1);
        } else {
            found.emplace_back(w0->getCollisionObject(), index0);
        }
        return 0;
    }
};

struct SweepCallback final : btCollisionWorld::ClosestConvexResultCallback {
    SweepCallback(const btVector3& from, const btVector3& to) : ClosestConvexResultCallback(from, to) {}
    ControllerFilter filter;
    btVector3 direction{0, 0, 0};
    int part = -1;
    // Mutable because needsCollision is const in Bullet's interface, yet it is the place where
    // height fields are met and set aside.
    mutable std::vector<const btCollisionObject*> fields;  // height fields met, swept by FieldSweep
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!filter.Accept(o)) return false;
        // Declining the field keeps Bullet's general sweep away from it, while SweepController
        // casts against its triangles afterwards. The filter has already been applied, so the list
        // holds only fields that may block.
        if (o->getCollisionShape()->getShapeType() == TERRAIN_SHAPE_PROXYTYPE) {
            fields.push_back(o);
            return false;
        }
        return true;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override
    {
        const btVector3 n = normalInWorldSpace
                                ? r.m_hitNormalLocal
                                : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // A surface we are moving away from cannot stop us; this also lets a
        // capsule that rests against something leave it.
        if (n.dot(direction) >= 0) return m_closestHitFraction;
        // Recorded only for hits that pass the direction test, so it matches the hit the base
        // class stores.
        part = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
    }
};

// The capsule never turns while it moves, so against the triangles of a
// height field a linear cast serves. Bullet's general sweep runs conservative
// advancement on every triangle, allowing for rotation, at several times the cost.
struct FieldSweep final : btTriangleCallback {
    const btConvexShape* shape = nullptr;
    btTransform from, to, field;  // world
    btVector3 direction{0, 0, 0};
    // The caller starts this at the fraction reached by the ordinary sweep, and it shrinks with
    // each accepted triangle, so a later field or triangle wins only by being nearer.
    btScalar best = 1;
    btVector3 normal{0, 0, 0}, point{0, 0, 0};
    int part = -1;
    void processTriangle(btVector3* t, int, int index) override
    {
        // The vertices are in the field's own space; passing field as both the start and the end
        // pose below puts them in the world and holds the triangle still while the capsule moves.
        btTriangleShape triangle(t[0], t[1], t[2]);
        triangle.setMargin(0);
        btVoronoiSimplexSolver simplex;
        btSubsimplexConvexCast cast(shape, &triangle, &simplex);
        btConvexCast::CastResult r;
        r.m_fraction = 1;
        if (!cast.calcTimeOfImpact(from, to, field, field, r)) return;
        // A normal shorter than 0.01 gives no usable direction, and normalizing it could divide by
        // almost nothing.
        if (r.m_fraction >= best || r.m_normal.length2() < 1e-4f) return;
        const btVector3 n = r.m_normal.normalized();
        if (n.dot(direction) >= 0) return;  // moving away from it, as in SweepCallback
        best = r.m_fraction;
        normal = n;
        point = r.m_hitPoint;
        part = index;
    }
};

struct PushCallback final : btCollisionWorld::ContactResultCallback {
    ControllerFilter filter;
    btVector3 push{0, 0, 0};
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        return filter.Accept(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper*, int, int) override
    {
        // Bullet gives penetration as negative distance, so depth is positive when the shapes
        // overlap. Overlaps up to 0.0001 are ignored.
        const btScalar depth = -cp.getDistance();
        if (depth <= 1e-4f) return 0;
        // The normal points from the second object to the first; we want it pointing at us.
        const btVector3 n =
            w0->getCollisionObject() == filter.self ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
        // Two triangles of one floor both report the same overlap: add only
        // what the push so far does not already cover along this normal.
        const btScalar covered = push.dot(n);
        // A floor with normal (0, 1, 0) and depth 0.05 gives a push of (0, 0.05, 0). A second
        // triangle reporting the same is covered already and adds nothing, while a wall with
        // normal (1, 0, 0) and depth 0.02 is not covered at all and makes it (0.02, 0.05, 0).
        if (covered < depth) push += n * (depth - covered);
        return 0;
    }
};

}  // namespace

// ---------------------------------------------------------------------------

struct PhysicsWorld::Impl {
    Impl();
    ~Impl();

    PhysicsSettings settings;
    // The declaration order here is needed: the dispatcher takes the configuration, and the world
    // takes all four objects before it. Destruction runs the other way, so the world goes first.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    SteppedWorld world{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter;
    PhysicsEvents events;

    std::vector<std::unique_ptr<ColliderRecord>> colliders;  // in order of joining
    std::vector<std::unique_ptr<BodyRecord>> bodies;
    std::vector<std::unique_ptr<JointRecord>> joints;
    // Raw pointers into bodies, made anew by RebuildStructure. Remove must take a body out before
    // its record is freed.
    std::vector<BodyRecord*> writeOrder;        // dynamic bodies, parents before children
    std::vector<PhysicsEvents::Touch> touches;  // found in the last step, kept for their capacity
    std::vector<PhysicsEvents::Contact> contacts;
    // One counter for colliders, bodies and joints, so serials rise in the order in which
    // components join.
    uint32_t nextSerial = 1;
    // Says that some record needs building. RebuildStructure clears it, and anyone who sets a
    // record's rebuild flag outside that pass must see to it that the pass runs.
    bool structureDirty = false;
    // Set when the layer matrix changes: existing pairs were chosen by the old rules and must be
    // looked for again.
    bool filtersDirty = false;
    // Frame of the last Prepare or step; lets repeated queries within one frame skip the sync.
    int syncedFrame = -1;
    float stepLength = 0.02f;
    Vector3 appliedGravity;

    // Preparing for a step or a query.
    void Prepare();
    void PrepareQueries();
    void EnsureBody(BodyRecord& b);
    void SyncColliders();
    void SyncBodies();
    void RebuildStructure();
    void RefreshAllProxies();

    // Colliders.
    BodyRecord* FindBody(const Collider& c) const;
    Mode DesiredMode(ColliderRecord& c, BodyRecord* body, ColliderKind kind);
    void Detach(ColliderRecord& c);
    void MakeShape(ColliderRecord& c, Vector3 scale);
    void CreateObject(ColliderRecord& c);
    btTransform ShapeWorldFrame(const ColliderRecord& c) const;
    void PlaceFollower(ColliderRecord& c);
    Collider* ColliderAt(const ProxyInfo& info, int part) const;

    // Bodies.
    void BuildBody(BodyRecord& b);
    void ApplyBodySettings(BodyRecord& b);
    void RemoveBodyFromWorld(BodyRecord& b);
    void ApplyGravity(BodyRecord& b);
    void WriteBack();

    // Joints.
    void BuildJoint(JointRecord& j);
    void DropConstraint(JointRecord& j);

    void Collect(std::vector<PhysicsEvents::Touch>& triggers, std::vector<PhysicsEvents::Contact>& contacts);
    // UseGlobal defers to the settings and Collide includes triggers; any other value leaves them
    // out.
    bool HitTriggers(QueryTriggerInteraction q) const
    {
        return q == QueryTriggerInteraction::UseGlobal ? settings.queriesHitTriggers
                                                       : q == QueryTriggerInteraction::Collide;
    }
};

PhysicsWorld::Impl::Impl()
{
    // Set before any object joins the world, because PairFilter follows this pointer without
    // testing it.
    filter.settings = &settings;
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    // Static objects never move on their own; we refresh their boxes when we move them.
    world.setForceUpdateAllAabbs(false);
    // Without a running engine the settings keep their built-in defaults.
    if (Engine* e = Engine::currentOrNull()) settings.Load(e->options().assetsDir + "/physics.json");
    appliedGravity = settings.gravity;
    world.setGravity(Bt(settings.gravity));
    stepLength = Time::fixedDeltaTime > 0 ? Time::fixedDeltaTime : 0.02f;
}

PhysicsWorld::Impl::~Impl()
{
    // Constraints go before bodies and bodies before colliders, since each refers to the next.
    // Clearing record_ keeps a component that outlives the world from following a freed record.
    for (auto& j : joints) {
        DropConstraint(*j);
        if (j->joint) j->joint->record_ = nullptr;
    }
    for (auto& b : bodies) {
        RemoveBodyFromWorld(*b);
        if (b->rb) b->rb->record_ = nullptr;
    }
    // Detach still reaches into the body records of child colliders. They exist until the vectors
    // are destroyed, after this destructor's body has run.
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
    // SyncColliders mostly raises flags, RebuildStructure acts on them, and SyncBodies needs the
    // finished bodies. With the order changed, a new body would miss its first sync or an edit
    // would wait for the next Prepare.
    SyncColliders();
    if (structureDirty) RebuildStructure();
    SyncBodies();
    syncedFrame = Time::frameCount;
}

// A transform moved after the first sync of a frame is therefore not seen by later queries of that
// frame unless a dirty flag is raised, a step runs or SyncTransforms is called.
void PhysicsWorld::Impl::PrepareQueries()
{
    // Once a frame is enough for queries; a step always prepares afresh.
    if (structureDirty || filtersDirty || syncedFrame != Time::frameCount) Prepare();
}

// The cheap counterpart of Prepare for reading or changing one body: it builds what is pending and
// applies edited settings, but does not look at transforms.
void PhysicsWorld::Impl::EnsureBody(BodyRecord& b)
{
    if (structureDirty) RebuildStructure();
    // isKinematic is a plain field that game code can change at any time. The switch needs a full
    // rebuild, because flags, mass and activation all depend on it.
    if (b.rb && b.rb->isKinematic != b.kinematic) {
        b.rebuild = true;
        RebuildStructure();
    }
    if (b.body) ApplyBodySettings(b);
}

// Finds edits by comparing each component with the values it was last built from, so components
// need not report changes. Shape, joint and kinematic changes are flagged for RebuildStructure;
// layer and pose changes are applied at once.
void PhysicsWorld::Impl::SyncColliders()
{
    for (auto& owned : colliders) {
        ColliderRecord& c = *owned;
        if (c.mode == Mode::Unbuilt || c.rebuild) {
            structureDirty = true;
            continue;
        }
        // A controller's isTrigger is disregarded here and in RebuildStructure; the two must
        // agree, or the collider would look changed on each sync.
        const bool trigger = !c.controller && c.collider->isTrigger;
        const ShapePose p = c.collider->pose();
        if (trigger != c.trigger || !(c.collider->geometry() == c.geometry) || !(p.scale == c.scale)) {
            c.rebuild = true;
            structureDirty = true;
            continue;
        }
        // Refreshing the proxy makes Bullet find its pairs again under the new layer. Child
        // colliders have no object of their own, so for them the layer of the body counts.
        if (c.object && c.collider->gameObject().layer != c.info.layer) {
            c.info.layer = c.collider->gameObject().layer;
            if (c.inWorld) world.refreshBroadphaseProxy(c.object.get());
        }
        // Children move with their body's shape and followers through PlaceFollower, so only these
        // two modes take their pose straight from the transform. The comparison is exact, which
        // spares resting scenery any box update.
        if ((c.mode == Mode::Static || c.mode == Mode::Controller) &&
            (!Same(p.position, c.lastPosition) || !Same(p.rotation, c.lastRotation))) {
            c.lastPosition = p.position;
            c.lastRotation = p.rotation;
            c.object->setWorldTransform(ShapeWorldFrame(c));
            if (c.inWorld) world.updateSingleAabb(c.object.get());
        }
    }
    for (auto& j : joints) {
        const CharacterJoint& cj = *j->joint;
        if (j->rebuild || j->connected.get() != cj.connectedBody.get() || !(j->anchor == cj.anchor) ||
            !(j->axis == cj.axis) || !(j->swingAxis == cj.swingAxis) || j->low != cj.lowTwistLimit ||
            j->high != cj.highTwistLimit || j->swing1 != cj.swing1Limit || j->swing2 != cj.swing2Limit) {
            j->rebuild = true;
            structureDirty = true;
        }
    }
    for (auto& b : bodies) {
        if (b->rebuild || b->rb->isKinematic != b->kinematic) {
            b->rebuild = true;
            structureDirty = true;
        }
    }
}

void PhysicsWorld::Impl::SyncBodies()
{
    if (!(settings.gravity == appliedGravity)) {
        appliedGravity = settings.gravity;
        world.setGravity(Bt(appliedGravity));
        // The bodies opt out of world gravity, so setting it on the world does not reach them and
        // each must be told.
        for (auto& b : bodies) {
            if (b->body) ApplyGravity(*b);
        }
    }
    for (auto& owned : bodies) {
        BodyRecord& b = *owned;
        if (!b.body || !b.inWorld) continue;
        ApplyBodySettings(b);
        GameObject& go = b.rb->gameObject();
        if (go.layer != b.info.layer) {
            b.info.layer = go.layer;
            world.refreshBroadphaseProxy(b.body.get());
        }
        const Transform& t = go.transform();
        const Vector3 tp = t.position();
        const Quaternion tq = t.rotation();
        bool moved = false;
        // A kinematic body follows even the smallest change. A simulated one gets a tolerance,
        // since the pose read back from a transform may differ by rounding from the one written.
        if (b.kinematic) {
            if (!Same(tp, b.writtenPosition) || !Same(tq, b.writtenRotation)) {
                // Only the pose: Bullet takes the kinematic velocity from the
                // change since the last step, so the body pushes what it meets.
                b.body->setWorldTransform(Bt(tp, tq) * b.offset);
                moved = true;
            }
        } else if (Vector3::Distance(tp, b.writtenPosition) > kTeleportDistance ||
                   std::fabs(Quaternion::Dot(tq, b.writtenRotation)) < kTeleportDot) {
            // Unlike setWorldTransform, this also moves Bullet's interpolation pose, so the jump
            // is not taken for motion. The velocity is kept, and the body is woken so that it
            // reacts to its new surroundings.
            b.body->setCenterOfMassTransform(Bt(tp, tq) * b.offset);
            b.body->activate(true);
            moved = true;
        }
        if (moved) {
            // Taking over the pose marks the move as handled; otherwise the same difference would
            // teleport the body again on the next sync.
            b.writtenPosition = tp;
            b.writtenRotation = tq;
            world.updateSingleAabb(b.body.get());
            for (auto& c : colliders) {
                if (c->mode == Mode::Follower && c->body == &b) PlaceFollower(*c);
            }
        }
    }
}

void PhysicsWorld::Impl::RefreshAllProxies()
{
    // Bullet recreates the proxy of each object, which drops its pairs and sends new candidates
    // through PairFilter.
    filtersDirty = false;
    btCollisionObjectArray& all = world.getCollisionObjectArray();
    for (int i = 0; i < all.size(); ++i)
        world.refreshBroadphaseProxy(all[i]);
}

// Works in dependency order: collider shapes and objects, then bodies made from their child
// colliders, then followers placed relative to those bodies, then joints between bodies in the
// world. The list for WriteBack comes last. Records that have not changed are passed over.
void PhysicsWorld::Impl::RebuildStructure()
{
    structureDirty = false;
    // Colliders first: which body each belongs to, and in what form.
    for (auto& owned : colliders) {
        ColliderRecord& c = *owned;
        const ColliderGeometry g = c.collider->geometry();
        const bool trigger = !c.controller && c.collider->isTrigger;
        const ShapePose p = c.collider->pose();
        // A new shape is needed only for these reasons. A collider that merely changes body or
        // mode keeps the shape it has.
        const bool shapeChanged = c.rebuild || c.mode == Mode::Unbuilt || !(g == c.geometry) ||
                                  trigger != c.trigger || !(p.scale == c.scale);
        BodyRecord* body = c.controller ? nullptr : FindBody(*c.collider);
        // Must be set before DesiredMode, which reads it from the record.
        c.trigger = trigger;
        const Mode mode = DesiredMode(c, body, g.kind);
        if (!shapeChanged && body == c.body && mode == c.mode) continue;
        // Runs while c.body and c.mode still hold the old values, since Detach uses them to find
        // the body that loses this collider.
        Detach(c);
        c.geometry = g;
        c.body = body;
        if (shapeChanged) MakeShape(c, p.scale);
        c.rebuild = false;
        // Inert with rebuild cleared keeps SyncColliders from flagging the collider again until
        // its geometry, scale or trigger setting changes.
        if (!c.shape.shape) {
            c.mode = Mode::Inert;
            continue;
        }
        c.mode = mode;
        if (mode == Mode::Child) {
            // Detach marked the body the collider left; this marks the one it joins. Both get
            // their shape and centre worked out again in the next loop.
            RemoveBodyFromWorld(*body);
            body->rebuild = true;
        } else {
            CreateObject(c);
        }
    }
    for (auto& b : bodies) {
        if (b->rebuild) BuildBody(*b);
    }
    // Waits for the bodies, because a follower's frame is measured against the body pose that
    // BuildBody has just set.
    for (auto& c : colliders) {
        if (c->placePending) PlaceFollower(*c);
    }
    for (auto& j : joints) {
        if (j->rebuild) BuildJoint(*j);
    }
    // Everything flagged above was handled in this pass, in dependency order.
    structureDirty = false;
    writeOrder.clear();
    // Sleeping bodies are listed too, since they may wake later without a rebuild; WriteBack
    // checks for sleep itself.
    for (auto& b : bodies) {
        if (b->body && b->inWorld && !b->kinematic) writeOrder.push_back(b.get());
    }
    // Writing a parent's transform carries its children along, so a child must be written
    // afterwards to end at its own simulated pose. The stable sort keeps joining order at equal
    // depth.
    std::stable_sort(writeOrder.begin(), writeOrder.end(),
                     [](const BodyRecord* x, const BodyRecord* y) { return x->depth < y->depth; });
}

// ---------------------------------------------------------------------------
// Colliders

BodyRecord* PhysicsWorld::Impl::FindBody(const Collider& c) const
{
    // The search starts at the collider's own object and climbs, so the nearest body wins. A
    // Rigidbody that has not joined the world has no record and is passed over.
    for (const Transform* t = &c.transform(); t; t = t->parent()) {
        for (const auto& comp : t->gameObject().components()) {
            if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->record_) return rb->record_;
        }
    }
    return nullptr;
}

// Expects c.trigger to be up to date. Solid convex shapes merge into their body, while triggers,
// triangle meshes and terrain keep their own object and are carried along.
Mode PhysicsWorld::Impl::DesiredMode(ColliderRecord& c, BodyRecord* body, ColliderKind kind)
{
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

// Takes the collider out of Bullet and back to Unbuilt. The shape and the body pointer stay, so a
// rebuild that only changes the mode can use the shape again; clearing the body is up to the
// caller.
void PhysicsWorld::Impl::Detach(ColliderRecord& c)
{
    // The body's Bullet shape still refers to this collider's shape, which the caller may replace
    // or free. The body therefore leaves the world and stays out until BuildBody has given it a
    // new one.
    if (c.mode == Mode::Child && c.body) {
        RemoveBodyFromWorld(*c.body);
        c.body->rebuild = true;
        structureDirty = true;
    }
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
    // Stored even when no shape came out, so an unchanged broken collider is not built again on
    // each sync.
    c.scale = scale;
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
    // The offset is turned by the collider's rotation but not scaled here. With position (5, 0,
    // 0), a quarter turn about y and offset (1, 0, 0), the origin becomes (5, 0, -1).
    t.setOrigin(t.getOrigin() + t.getBasis() * Bt(c.shape.offset));
    return t;
}

// Makes the separate Bullet object for every mode but Child. The shape must exist, and c.mode,
// c.body and c.trigger must already be final.
void PhysicsWorld::Impl::CreateObject(ColliderRecord& c)
{
    c.object = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *c.object;
    o.setCollisionShape(c.shape.shape.get());
    o.setFriction(kFriction);
    // The address stays valid because the record does not move; the lines below fill in the same
    // ProxyInfo.
    o.setUserPointer(&c.info);
    GameObject& go = c.collider->gameObject();
    c.info = ProxyInfo{};
    c.info.layer = go.layer;
    c.info.trigger = c.trigger;
    c.info.collider = &c;
    c.info.gameObject = &go;
    // Bullet still finds contacts for such an object, which Collect turns into trigger touches,
    // but the solver does not act on them.
    int flags = c.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
    if (c.mode == Mode::Static) {
        flags |= btCollisionObject::CF_STATIC_OBJECT;
        const ShapePose p = c.collider->pose();
        c.lastPosition = p.position;
        c.lastRotation = p.rotation;
        o.setWorldTransform(ShapeWorldFrame(c));
    } else {
        // Kinematic, since our code places these objects and the solver must not. A controller has
        // no body, so its info.body stays null.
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
            // The body may not be built yet, so the object waits at the identity pose until
            // RebuildStructure places it.
            c.placePending = true;
        }
    }
    o.setCollisionFlags(flags);
    world.addCollisionObject(&o, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    // Scenery sleeps, so Bullet never tests it against other scenery; moving
    // objects stay awake so what they move into is found.
    o.forceActivationState(c.mode == Mode::Static ? ISLAND_SLEEPING : DISABLE_DEACTIVATION);
    c.inWorld = true;
}

// Keeps a follower rigidly attached to its body. Called after a rebuild, when game code moved the
// body and after a step; it does nothing until the body exists.
void PhysicsWorld::Impl::PlaceFollower(ColliderRecord& c)
{
    if (c.mode != Mode::Follower || !c.object || !c.body || !c.body->body) return;
    if (c.placePending) {
        c.placePending = false;
        // Measured while the transform and the Bullet body still agree, right after BuildBody.
        // Later calls use only the stored frame.
        c.inBody = c.body->body->getWorldTransform().inverse() * ShapeWorldFrame(c);
    }
    c.object->setWorldTransform(c.body->body->getWorldTransform() * c.inBody);
    if (c.inWorld) world.updateSingleAabb(c.object.get());
}

// Turns a hit on a Bullet object into the collider to report. For an object with its own collider,
// part is a triangle number and plays no role.
Collider* PhysicsWorld::Impl::ColliderAt(const ProxyInfo& info, int part) const
{
    if (info.collider) return info.collider->collider;
    if (!info.body || info.body->children.empty()) return nullptr;
    const auto& kids = info.body->children;
    // With three children, part 2 gives the third. A part of -1 or out of range falls back to the
    // first, as does a body with one child, which uses that shape directly and has no compound
    // index.
    if (kids.size() > 1 && part >= 0 && static_cast<size_t>(part) < kids.size())
        return kids[static_cast<size_t>(part)]->collider;
    return kids[0]->collider;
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
            // The dropped constraints come back in the joint pass of RebuildStructure, so that
            // pass must run.
            structureDirty = true;
        }
    }
    // The inWorld test makes repeated calls harmless; during a rebuild a body gets one for each
    // child that joins or leaves.
    if (b.body && b.inWorld) world.removeRigidBody(b.body.get());
    b.inWorld = false;
}

// Builds the Bullet body from its current child colliders, or reworks the existing one, keeping
// its velocity. The child colliders must already have their shapes. It ends by noting the
// transform pose as synced and asking for its followers to be placed again.
void PhysicsWorld::Impl::BuildBody(BodyRecord& b)
{
    // Before the first build the velocity waits in the Rigidbody; afterwards Bullet's value is the
    // current one and replaces it.
    Vector3 linear = b.rb->velocity_, angular = b.rb->angularVelocity_;
    if (b.body) {
        linear = Sq(b.body->getLinearVelocity());
        angular = Sq(b.body->getAngularVelocity());
    }
    RemoveBodyFromWorld(b);
    b.rebuild = false;
    const Transform& t = b.rb->transform();
    const Vector3 tp = t.position();
    const Quaternion tq = t.rotation();
    const btTransform pose = Bt(tp, tq);
    const btTransform inversePose = pose.inverse();

    b.children.clear();
    for (auto& c : colliders) {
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
        // The body takes over position and rotation of its one shape, so the shape can be used
        // without a compound around it.
        b.offset = rel[0];
    } else {
        btVector3 sum(0, 0, 0);
        btScalar weight = 0;
        for (size_t i = 0; i < rel.size(); ++i) {
            // Weighs each shape's origin by volume. Volumes 2 and 1 at x = 0 and x = 3 put the
            // centre at (0 * 2 + 3 * 1) / 3 = 1. A volume that is not positive counts as 1, so the
            // sum of weights cannot be zero.
            const btScalar w = b.children[i]->shape.volume > 0 ? b.children[i]->shape.volume : 1;
            sum += rel[i].getOrigin() * w;
            weight += w;
        }
        b.offset = btTransform(btQuaternion::getIdentity(), sum / weight);
    }
    const btTransform inverseOffset = b.offset.inverse();

    btCollisionShape* shape = &b.emptyShape;
    // The Bullet body may still point to the old compound; it is out of the world by now and gets
    // its new shape below.
    b.compound.reset();
    if (rel.size() == 1) {
        shape = b.children[0]->shape.shape.get();
        b.children[0]->inBody = btTransform::getIdentity();
        b.children[0]->childIndex = 0;
    } else if (rel.size() > 1) {
        b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(rel.size()));
        for (size_t i = 0; i < rel.size(); ++i) {
            // Child frames are relative to the new centre. They are added in the order of
            // children, so Bullet's child index equals childIndex.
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
        // The mass of 1 is only for construction, as ApplyBodySettings sets the real one. There is
        // no motion state: SyncBodies and WriteBack carry poses in and out.
        btRigidBody::btRigidBodyConstructionInfo ci(1, nullptr, shape);
        ci.m_friction = kFriction;
        b.body = std::make_unique<btRigidBody>(ci);
        b.body->setUserPointer(&b.info);
    } else {
        b.body->setCollisionShape(shape);
    }
    b.body->setCenterOfMassTransform(pose * b.offset);
    b.mass = -1;  // forces the settings below to be applied in full
    // Must come before addRigidBody, which looks at the body's flags to decide whether to treat it
    // as static and whether to give it the world's gravity.
    ApplyBodySettings(b);
    world.addRigidBody(b.body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    b.inWorld = true;
    // ApplyBodySettings leaves gravity alone while the body is outside the world, so it is set
    // here, after the mass is known.
    ApplyGravity(b);
    if (b.kinematic) {
        b.body->setLinearVelocity(btVector3(0, 0, 0));
        b.body->setAngularVelocity(btVector3(0, 0, 0));
        b.body->forceActivationState(DISABLE_DEACTIVATION);
    } else {
        b.body->setLinearVelocity(Bt(linear));
        b.body->setAngularVelocity(Bt(angular));
        b.body->forceActivationState(ACTIVE_TAG);
        b.body->setDeactivationTime(0);
    }
    // The Bullet pose was just taken from this transform, so SyncBodies must not see a move.
    b.writtenPosition = tp;
    b.writtenRotation = tq;
    b.depth = 0;
    for (const Transform* p = t.parent(); p; p = p->parent())
        ++b.depth;
    // The offset may have changed, which makes the followers' stored frames wrong.
    for (auto& c : colliders) {
        if (c->mode == Mode::Follower && c->body == &b) c->placePending = true;
    }
}

// Pushes edited Rigidbody fields into Bullet and returns early when nothing differs, so it is
// cheap to call often. Anything computed from other inputs, such as damping from the step length,
// is refreshed by setting b.mass to -1 first.
void PhysicsWorld::Impl::ApplyBodySettings(BodyRecord& b)
{
    const Rigidbody& rb = *b.rb;
    if (rb.mass == b.mass && rb.drag == b.drag && rb.angularDrag == b.angularDrag &&
        rb.sleepThreshold == b.sleepThreshold && rb.useGravity == b.useGravity &&
        rb.constraints == b.constraints) {
        return;
    }
    const bool gravityChanged = rb.useGravity != b.useGravity;
    b.mass = rb.mass;
    b.drag = rb.drag;
    b.angularDrag = rb.angularDrag;
    b.sleepThreshold = rb.sleepThreshold;
    b.useGravity = rb.useGravity;
    b.constraints = rb.constraints;

    btRigidBody& body = *b.body;
    int flags = body.getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (b.kinematic) {
        body.setMassProps(0, btVector3(0, 0, 0));
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    } else {
        // Bullet reads a mass of zero as immovable, so zero and negative masses become a tiny
        // positive one.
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
    body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body.setDamping(DampingFor(rb.drag, stepLength), DampingFor(rb.angularDrag, stepLength));
    // A frozen axis gets factor 0, which cancels forces and impulses along or about that world
    // axis; free axes get 1.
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
    float inertiaPerMass = 0.1f;
    if (!b.kinematic && body.getInvMass() > 0) {
        const btVector3 inv = body.getInvInertiaDiagLocal();
        float sum = 0;
        int axes = 0;
        for (int i = 0; i < 3; ++i) {
            // Bullet stores zero for an axis that cannot turn; it is left out of the average to
            // avoid dividing by zero.
            if (inv[i] > 0) {
                sum += 1 / static_cast<float>(inv[i]);
                ++axes;
            }
        }
        if (axes > 0) inertiaPerMass = sum / static_cast<float>(axes) * static_cast<float>(body.getInvMass());
    }
    // A ball of mass 2 and radius 0.5 has inertia 0.2, or 0.1 per kilogram. A threshold of 0.005
    // then gives sqrt(0.01) = 0.1 for moving and sqrt(0.01 / 0.1) = 0.32 rad/s for turning.
    body.setSleepingThresholds(std::sqrt(2 * energy),
                               std::sqrt(2 * energy / std::max(inertiaPerMass, 1e-4f)));
    body.updateInertiaTensor();
    if (gravityChanged && b.inWorld) ApplyGravity(b);
}

// Gravity is set body by body, so that useGravity can switch it off for one. Needs the Bullet body
// to exist.
void PhysicsWorld::Impl::ApplyGravity(BodyRecord& b)
{
    const bool falls = !b.kinematic && b.rb->useGravity;
    b.body->setGravity(falls ? Bt(settings.gravity) : btVector3(0, 0, 0));
}

void PhysicsWorld::Impl::WriteBack()
{
    for (BodyRecord* b : writeOrder) {
        // A sleeping body has not moved, so its transform and whatever hangs below it are left
        // alone.
        if (!b->body->isActive()) continue;
        // Undoes the shift to the centre of mass: Bullet's pose is transform times offset, so the
        // transform is that pose times the inverse of offset.
        const btTransform t = b->body->getWorldTransform() * b->offset.inverse();
        const Vector3 p = Sq(t.getOrigin());
        const Quaternion q = Sq(t.getRotation());
        b->rb->transform().SetPositionAndRotation(p, q);
        // Remembering the pose just written keeps SyncBodies from treating this move as a
        // teleport.
        b->writtenPosition = p;
        b->writtenRotation = q;
        // Queries until the next step, and that step, see the body where it is now.
        world.updateSingleAabb(b->body.get());
    }
    // Followers of kinematic bodies are left out, since SyncBodies placed them when the body's
    // transform changed.
    for (auto& c : colliders) {
        if (c->mode == Mode::Follower && c->body && !c->body->kinematic && c->body->body &&
            c->body->body->isActive()) {
            PlaceFollower(*c);
        }
    }
}

// ---------------------------------------------------------------------------
// Joints

void PhysicsWorld::Impl::DropConstraint(JointRecord& j)
{
    // The world keeps a plain pointer to the constraint, so it must let go before the constraint
    // is freed.
    if (j.constraint) world.removeConstraint(j.constraint.get());
    j.constraint.reset();
}

// Builds the constraint from the joint's current settings. It leaves the joint without one when
// its own body or the partner is not in the world, or when both are the same body.
void PhysicsWorld::Impl::BuildJoint(JointRecord& j)
{
    DropConstraint(j);
    j.rebuild = false;
    CharacterJoint& cj = *j.joint;
    // Copied before any early return, so that these values do not by themselves flag the joint
    // again on the next sync.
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
    if (!a || !a->body || !a->inWorld) {
        if (!own && !j.warned) {
            j.warned = true;
            Debug::LogWarning(
                "CharacterJoint on " + cj.gameObject().name + " needs a Rigidbody on its object", &cj);
        }
        return;
    }
    Rigidbody* partner = cj.connectedBody.get();
    BodyRecord* b = partner ? partner->record_ : nullptr;
    // For a new partner, j.connected still differs from connectedBody at this point, so
    // SyncColliders keeps flagging the joint until the partner can be used.
    if (partner && (!b || !b->body || !b->inWorld)) return;  // made once the partner joins
    if (b == a) return;

    // The joint frame in this object's frame: the twist axis is its x, the
    // first swing axis its y. It is turned by the middle of the twist range,
    // since Bullet's twist limit is symmetric.
    btVector3 x = Bt(cj.axis.normalized());
    // A zero axis falls back to x, so the frame below stays well formed.
    if (x.length2() < 1e-8f) x.setValue(1, 0, 0);
    btVector3 y = Bt(cj.swingAxis);
    // Removes the part of the swing axis that lies along the twist axis: with x = (1, 0, 0), a
    // swing axis of (1, 1, 0) becomes (0, 1, 0). If nothing is left the axes were parallel, and
    // the next line picks a perpendicular from a coordinate axis that is not close to x.
    y -= x * x.dot(y);
    if (y.length2() < 1e-8f) y = x.cross(std::fabs(x.x()) < 0.9f ? btVector3(1, 0, 0) : btVector3(0, 1, 0));
    y.normalize();
    const btVector3 z = x.cross(y);
    // The constructor takes rows, so this order makes x, y and z the columns.
    const btMatrix3x3 basis(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
    const Transform& ta = own->transform();
    // Bullet frames carry no scale, so the anchor is scaled here.
    const btTransform restInA(basis, Bt(Vector3::Scale(cj.anchor, ta.lossyScale())));
    const btTransform jointWorld = Bt(ta.position(), ta.rotation()) * restInA;
    // Only this side's frame is turned, so that the rest pose sits at that
    // offset inside the symmetric range.
    const float mid = (cj.lowTwistLimit + cj.highTwistLimit) * 0.5f * Mathf::Deg2Rad;
    const btTransform frameInA(basis * btMatrix3x3(btQuaternion(btVector3(1, 0, 0), -mid)),
                               restInA.getOrigin());
    // Later rebuilds keep this frame even if the bodies have moved since, so that a rebuild does
    // not turn the current pose into the rest pose. Only a new or lost partner makes it be taken
    // again.
    if (!j.haveFrameB || j.connected.get() != partner) {
        // The present pose is the rest pose.
        j.frameInB =
            partner
                ? Bt(partner->transform().position(), partner->transform().rotation()).inverse() * jointWorld
                : jointWorld;
        j.haveFrameB = true;
        j.connected = partner;
    }
    // The constraint wants frames relative to the centre of mass, hence the inverse offset here
    // and for the partner below.
    const btTransform frameA = a->offset.inverse() * frameInA;
    if (b) {
        j.constraint = std::make_unique<btConeTwistConstraint>(*a->body, *b->body, frameA,
                                                               b->offset.inverse() * j.frameInB);
    } else {
        // Bullet's fixed body stands for the world and sits at its origin, so frameInB is used as
        // a world frame without any offset.
        j.constraint = std::make_unique<btConeTwistConstraint>(*a->body, btTypedConstraint::getFixedBody(),
                                                               frameA, j.frameInB);
    }
    // Limits below half a degree are widened to 0.5, about 0.0087 rad, and negative ones count by
    // their size.
    auto span = [](float degrees) { return std::max(std::fabs(degrees), 0.5f) * Mathf::Deg2Rad; };
    // Bullet's first swing span turns about the frame's z, the second about its y.
    j.constraint->setLimit(span(cj.swing2Limit), span(cj.swing1Limit),
                           span((cj.highTwistLimit - cj.lowTwistLimit) * 0.5f));
    // The flag turns off collision between the two linked bodies, whose shapes usually overlap at
    // the joint.
    world.addConstraint(j.constraint.get(), true);
    a->body->activate(true);
    if (b) b->body->activate(true);
    // Set only once the constraint exists. RemoveBodyFromWorld searches by these pointers to drop
    // it before either body leaves.
    j.a = a;
    j.b = b;
}

// ---------------------------------------------------------------------------
// After a step

void PhysicsWorld::Impl::Collect(std::vector<PhysicsEvents::Touch>& triggers,
                                 std::vector<PhysicsEvents::Contact>& contacts)
{
    // True for an object whose contact points may belong to different colliders of one body.
    auto compound = [](const ProxyInfo* i) {
        return !i->collider && i->body && i->body->children.size() > 1;
    };
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        if (points == 0) continue;
        const ProxyInfo* a = InfoOf(m->getBody0());
        const ProxyInfo* b = InfoOf(m->getBody1());
        if (!a || !b) continue;
        const bool trigger = a->trigger || b->trigger;
        // Solid contacts are reported only when a simulated body takes part and no controller
        // does.
        if (!trigger && (a->controller || b->controller || !(a->dynamic || b->dynamic))) continue;
        const bool onePair = !compound(a) && !compound(b);
        const size_t firstOfManifold = contacts.size();
        for (int k = 0; k < points; ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            // Bullet keeps points in a manifold while the shapes are still slightly apart, so
            // being listed does not yet mean touching.
            if (pt.getDistance() > kContactOffset) continue;
            Collider* ca = ColliderAt(*a, pt.m_index0);
            Collider* cb = ColliderAt(*b, pt.m_index1);
            if (!ca || !cb || ca == cb || !ca->record_ || !cb->record_) continue;
            PhysicsEvents::Touch t{ca,
                                   cb,
                                   a->body ? a->body->rb : nullptr,
                                   b->body ? b->body->rb : nullptr,
                                   ca->record_->serial,
                                   cb->record_->serial};
            Vector3 normal = Sq(pt.m_normalWorldOnB);
            Vector3 va = a->body ? a->body->preStepVelocity : Vector3::zero();
            Vector3 vb = b->body ? b->body->preStepVelocity : Vector3::zero();
            // The collider that joined first becomes a, so a pair looks the same in every step
            // whichever way round Bullet holds it. The velocities are swapped and the normal is
            // flipped with it, so it still points from b to a.
            if (t.serialA > t.serialB) {
                std::swap(t.a, t.b);
                std::swap(t.bodyA, t.bodyB);
                std::swap(t.serialA, t.serialB);
                std::swap(va, vb);
                normal = -normal;
            }
            if (trigger) {
                triggers.push_back(t);
                // One point tells that they overlap; a compound's points may name several colliders.
                if (onePair) break;
                continue;
            }
            // Points of one pair in one manifold go together.
            auto entry = std::find_if(
                contacts.begin() + static_cast<long>(firstOfManifold), contacts.end(),
                [&](const PhysicsEvents::Contact& c) { return c.pair.a == t.a && c.pair.b == t.b; });
            if (entry == contacts.end()) {
                contacts.push_back({t, {}, 0, va, vb});
                entry = contacts.end() - 1;
            }
            // Keeps writes within the four points an entry takes; further points of the pair are
            // dropped.
            if (entry->count < 4) {
                entry->points[static_cast<size_t>(entry->count++)] = {
                    Sq((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f), normal,
                    static_cast<float>(pt.getDistance())};
            }
        }
    }
}

// ---------------------------------------------------------------------------
// The subsystem

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}

// Defined here, where Impl is a complete type, because unique_ptr needs that to delete it.
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::Get()
{
    return Engine::current().SubsystemOf<PhysicsWorld>(SubsystemSlot::Physics);
}

// Returns null when no engine is running, for callers that may run before it starts or after it
// ends.
PhysicsWorld* PhysicsWorld::Find()
{
    Engine* e = Engine::currentOrNull();
    return e ? static_cast<PhysicsWorld*>(e->subsystem(SubsystemSlot::Physics)) : nullptr;
}

// Advances the simulation by exactly dt. Transforms are written back before contacts are
// collected, so whatever AfterStep sets off finds the new poses.
void PhysicsWorld::FixedStep(float dt)
{
    Impl& m = *impl_;
    // Zero, negative and NaN lengths are ignored.
    if (!(dt > 0)) return;
    if (dt != m.stepLength) {
        m.stepLength = dt;
        for (auto& b : m.bodies)
            b->mass = -1;  // damping depends on the step
    }
    m.Prepare();
    for (BodyRecord* b : m.writeOrder)
        b->preStepVelocity = Sq(b->body->getLinearVelocity());
    // Exactly one step of dt: no substeps, no interpolation.
    m.world.stepSimulation(dt, 0);
    m.WriteBack();
    // The world already matches the transforms, so queries in this frame need not prepare again
    // unless something becomes dirty.
    m.syncedFrame = Time::frameCount;

    // Clearing keeps the capacity, so steady contact does not allocate anew in each step.
    m.touches.clear();
    m.contacts.clear();
    m.Collect(m.touches, m.contacts);
    m.events.AfterStep(m.touches, m.contacts);
}

const PhysicsSettings& PhysicsWorld::settings() const
{
    return impl_->settings;
}

void PhysicsWorld::SetGravity(Vector3 g)
{
    // Takes effect at the next Prepare, where SyncBodies sees that it differs from the applied
    // value.
    impl_->settings.gravity = g;
}

void PhysicsWorld::SetQueriesHitTriggers(bool value)
{
    impl_->settings.queriesHitTriggers = value;
}

void PhysicsWorld::SetLayersCollide(int a, int b, bool collide)
{
    if (!PhysicsSettings::ValidLayer(a) || !PhysicsSettings::ValidLayer(b)) {
        Debug::LogError("Layer numbers must be between 0 and 31, got " + std::to_string(a) + " and " +
                        std::to_string(b));
        return;
    }
    // Setting a rule to what it already is must not cost a refresh of every proxy.
    if (impl_->settings.Collides(a, b) == collide) return;
    impl_->settings.SetCollides(a, b, collide);
    impl_->filtersDirty = true;
}

// Syncs at once, even if this frame was synced before; for game code that moves transforms and
// then queries within the same frame.
void PhysicsWorld::SyncTransforms()
{
    impl_->Prepare();
}

// ---------------------------------------------------------------------------
// Queries

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask,
                           QueryTriggerInteraction triggers, RaycastHit* hit)
{
    Impl& m = *impl_;
    const Vector3 dir = direction.normalized();
    // Without a direction or a positive length there is nothing to hit; NaN lengths end here too.
    if (dir == Vector3::zero() || !(maxDistance > 0)) return false;
    m.PrepareQueries();
    // An endless ray stops just past everything there is: far ends make
    // Bullet's fractions coarse.
    btVector3 lo, hi;
    m.broadphase.getBroadphaseAabb(lo, hi);
    // No point of the world's box is farther from the origin than the two corner distances added
    // up, so twice that sum plus 1 is past everything. A box from (0, 0, 0) to (10, 0, 0) seen
    // from its low corner gives 2 * (0 + 10) + 1 = 21.
    const float reach = 2 * (Sq(lo - Bt(origin)).magnitude() + Sq(hi - Bt(origin)).magnitude()) + 1.0f;
    const float length = std::min(maxDistance, reach);
    const btVector3 from = Bt(origin), to = Bt(origin + dir * length);
    RayCallback cb(from, to);
    cb.mask = layerMask;
    cb.triggers = m.HitTriggers(triggers);
    m.world.rayTest(from, to, cb);
    if (!cb.hasHit()) return false;
    const ProxyInfo* info = InfoOf(cb.m_collisionObject);
    Collider* c = info ? m.ColliderAt(*info, cb.part) : nullptr;
    if (!c) return false;
    if (hit) {
        hit->point = Sq(cb.m_hitPointWorld);
        hit->normal = Sq(cb.m_hitNormalWorld).normalized();
        // The fraction is relative to the shortened ray, so it is multiplied by length and not by
        // maxDistance.
        hit->distance = static_cast<float>(cb.m_closestHitFraction) * length;
        hit->collider = c;
        const bool triangles = info->collider && (info->collider->geometry.kind == ColliderKind::Mesh ||
                                                  info->collider->geometry.kind == ColliderKind::Terrain);
        // For a compound the part is a child index and means nothing as a triangle, so it is
        // reported as -1.
        hit->triangleIndex = triangles ? cb.part : -1;
    }
    return true;
}

// Returns at most one hit per collider, nearest first. The ray is clipped as in Raycast.
std::vector<RaycastHit> PhysicsWorld::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                                                 int32_t layerMask, QueryTriggerInteraction triggers)
{
    Impl& m = *impl_;
    std::vector<RaycastHit> out;
    const Vector3 dir = direction.normalized();
    if (dir == Vector3::zero() || !(maxDistance > 0)) return out;
    m.PrepareQueries();
    btVector3 lo, hi;
    m.broadphase.getBroadphaseAabb(lo, hi);
    const float reach = 2 * (Sq(lo - Bt(origin)).magnitude() + Sq(hi - Bt(origin)).magnitude()) + 1.0f;
    const float length = std::min(maxDistance, reach);
    const btVector3 from = Bt(origin), to = Bt(origin + dir * length);
    AllRayCallback cb;
    cb.mask = layerMask;
    cb.triggers = m.HitTriggers(triggers);
    m.world.rayTest(from, to, cb);
    // Bullet reports hits in no useful order. Sorting first makes the first hit met for a collider
    // its nearest one, which the duplicate test below relies on.
    std::stable_sort(
        cb.hits.begin(), cb.hits.end(),
        [](const AllRayCallback::Hit& x, const AllRayCallback::Hit& y) { return x.fraction < y.fraction; });
    for (const auto& h : cb.hits) {
        const ProxyInfo* info = InfoOf(h.object);
        Collider* c = info ? m.ColliderAt(*info, h.part) : nullptr;
        if (!c) continue;
        // One hit per collider, the nearest (meshes report their far side too).
        if (std::any_of(out.begin(), out.end(), [&](const RaycastHit& r) { return r.collider.get() == c; }))
            continue;
        RaycastHit r;
        r.point = origin + dir * (h.fraction * length);
        r.normal = Sq(h.normal).normalized();
        r.distance = h.fraction * length;
        r.collider = c;
        const bool triangles = info->collider && (info->collider->geometry.kind == ColliderKind::Mesh ||
                                                  info->collider->geometry.kind == ColliderKind::Terrain);
        r.triangleIndex = triangles ? h.part : -1;
        out.push_back(std::move(r));
    }
    return out;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(Vector3 center, float radius, int32_t layerMask,
                                                   QueryTriggerInteraction triggers)
{
    Impl& m = *impl_;
    std::vector<Collider*> out;
    // Negative and NaN radii find nothing; zero is allowed and becomes a tiny sphere, in effect a
    // point test.
    if (!(radius >= 0)) return out;
    m.PrepareQueries();
    btSphereShape sphere(std::max(radius, 1e-4f));
    // A temporary object that does not join the world: contactTest accepts any object and finds
    // its neighbours from the shape and pose given here.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(center)));
    OverlapCallback cb;
    cb.self = &probe;
    cb.mask = layerMask;
    cb.triggers = m.HitTriggers(triggers);
    m.world.contactTest(&probe, cb);
    std::vector<std::pair<uint32_t, Collider*>> found;
    for (const auto& [object, part] : cb.found) {
        const ProxyInfo* info = InfoOf(object);
        Collider* c = info ? m.ColliderAt(*info, part) : nullptr;
        if (c && c->record_) found.emplace_back(c->record_->serial, c);
    }
    // Sorting by serial puts repeats side by side for unique and returns colliders in joining
    // order, independent of how Bullet walks its tree.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    for (const auto& f : found)
        out.push_back(f.second);
    return out;
}

// ---------------------------------------------------------------------------
// Components joining and leaving

void PhysicsWorld::Add(Collider& collider)
{
    // Adding twice, or adding a collider that is not attached to an object, does nothing.
    if (collider.record_ || !collider.attached()) return;
    auto rec = std::make_unique<ColliderRecord>();
    rec->collider = &collider;
    rec->controller = dynamic_cast<CharacterController*>(&collider);
    rec->serial = impl_->nextSerial++;
    collider.record_ = rec.get();
    impl_->colliders.push_back(std::move(rec));
    // No Bullet object exists yet; the next step, query or body access builds it.
    impl_->structureDirty = true;
}

void PhysicsWorld::Remove(Collider& collider)
{
    Impl& m = *impl_;
    ColliderRecord* rec = collider.record_;
    if (!rec) return;
    collider.record_ = nullptr;
    m.Detach(*rec);
    auto it =
        std::find_if(m.colliders.begin(), m.colliders.end(), [&](const auto& p) { return p.get() == rec; });
    // Keeps the record alive past the erase, since its serial is still read for Forget below.
    std::unique_ptr<ColliderRecord> owned;
    if (it != m.colliders.end()) {
        owned = std::move(*it);
        m.colliders.erase(it);
    }
    m.structureDirty = true;
    // Last, since the objects it tells may do anything, this world included.
    m.events.Forget(rec->serial);
}

// Marking the structure dirty also makes colliders on and below this object look for their body
// again, so they move over to the new one.
void PhysicsWorld::Add(Rigidbody& body)
{
    if (body.record_ || !body.attached()) return;
    auto rec = std::make_unique<BodyRecord>();
    rec->rb = &body;
    rec->serial = impl_->nextSerial++;
    body.record_ = rec.get();
    impl_->bodies.push_back(std::move(rec));
    impl_->structureDirty = true;
}

void PhysicsWorld::Remove(Rigidbody& body)
{
    Impl& m = *impl_;
    BodyRecord* rec = body.record_;
    if (!rec) return;
    // Hands the velocity back to the component, where BuildBody finds it if the body joins again.
    if (rec->body) {
        body.velocity_ = Sq(rec->body->getLinearVelocity());
        body.angularVelocity_ = Sq(rec->body->getAngularVelocity());
    }
    body.record_ = nullptr;
    m.RemoveBodyFromWorld(*rec);
    for (auto& j : m.joints) {
        // RemoveBodyFromWorld dropped the constraints but left these pointers, which would dangle
        // once the record is freed.
        if (j->a == rec || j->b == rec) {
            // A joint that loses its partner holds on to the world instead.
            if (j->b == rec) j->haveFrameB = false;
            j->a = j->b = nullptr;
            j->rebuild = true;
        }
    }
    // Every collider of the body lets go of it before the record is destroyed; the next rebuild
    // looks for another body further up or makes it scenery.
    for (auto& c : m.colliders) {
        if (c->body == rec) {
            m.Detach(*c);
            c->body = nullptr;
        }
    }
    m.writeOrder.erase(std::remove(m.writeOrder.begin(), m.writeOrder.end(), rec), m.writeOrder.end());
    m.bodies.erase(
        std::remove_if(m.bodies.begin(), m.bodies.end(), [&](const auto& p) { return p.get() == rec; }),
        m.bodies.end());
    m.structureDirty = true;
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
    // Nothing else is built from a constraint, so no rebuild is needed afterwards.
    m.DropConstraint(*rec);
    m.joints.erase(
        std::remove_if(m.joints.begin(), m.joints.end(), [&](const auto& p) { return p.get() == rec; }),
        m.joints.end());
}

Rigidbody* PhysicsWorld::AttachedBody(const Collider& collider)
{
    if (!collider.record_) return nullptr;
    // The body pointer is only current after a rebuild; before one, a collider that has just
    // joined would seem to have no body.
    if (impl_->structureDirty) impl_->RebuildStructure();
    const ColliderRecord* rec = collider.record_;
    return rec && rec->body ? rec->body->rb : nullptr;
}

// ---------------------------------------------------------------------------
// Body state

Vector3 PhysicsWorld::BodyVelocity(const Rigidbody& rb, bool angular)
{
    // Requires a joined Rigidbody: record_ is followed without a test, here and in the other body
    // methods below.
    BodyRecord& b = *rb.record_;
    impl_->EnsureBody(b);
    if (!b.body) return angular ? rb.angularVelocity_ : rb.velocity_;
    return Sq(angular ? b.body->getAngularVelocity() : b.body->getLinearVelocity());
}

void PhysicsWorld::SetBodyVelocity(const Rigidbody& rb, Vector3 value, bool angular)
{
    BodyRecord& b = *rb.record_;
    impl_->EnsureBody(b);
    // A kinematic body's velocity comes from how its transform moves, so setting one is ignored.
    if (!b.body || b.kinematic) return;
    if (angular) {
        b.body->setAngularVelocity(Bt(value));
    } else {
        b.body->setLinearVelocity(Bt(value));
    }
    // Setting the velocity to zero leaves a sleeping body asleep.
    if (value.sqrMagnitude() > 0) b.body->activate(true);
}

Vector3 PhysicsWorld::BodyCenterOfMass(const Rigidbody& rb)
{
    BodyRecord& b = *rb.record_;
    impl_->EnsureBody(b);
    // Before the body is built, the object's position stands in for the centre.
    if (!b.body) return rb.transform().position();
    return Sq(b.body->getCenterOfMassPosition());
}

void PhysicsWorld::ApplyForce(const Rigidbody& rb, Vector3 value, const Vector3* worldPoint, ForceMode mode,
                              bool torque)
{
    BodyRecord& b = *rb.record_;
    impl_->EnsureBody(b);
    // Returning on a zero force also leaves a sleeping body asleep.
    if (!b.body || b.kinematic || value.sqrMagnitude() == 0) return;
    btRigidBody& body = *b.body;
    const btVector3 v = Bt(value);
    const btScalar mass = body.getInvMass() > 0 ? 1 / body.getInvMass() : 0;
    // Lever arm from the centre of mass to the point of attack; without a point the force acts at
    // the centre and causes no turning.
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
                // Bullet has no mass-free torque, so the change of one fixed step is added at
                // once. Setting a velocity bypasses the angular factor, which is therefore applied
                // by hand to keep frozen axes still.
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
        // An acceleration of 5 on a mass of 2 becomes a force of 10, which Bullet divides by the
        // mass again.
        const btVector3 amount = scaled ? v * mass : v;
        const bool continuous = mode == ForceMode::Force || mode == ForceMode::Acceleration;
        // Forces pile up in Bullet until the next step integrates them, while impulses change the
        // velocity immediately.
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
    // Kinematic and unbuilt bodies do not count as sleeping.
    return b.body && !b.kinematic && !b.body->isActive();
}

void PhysicsWorld::SetBodySleeping(const Rigidbody& rb, bool sleep)
{
    BodyRecord& b = *rb.record_;
    impl_->EnsureBody(b);
    if (!b.body || b.kinematic) return;
    if (sleep) {
        // Cleared first, so the body does not resume its old motion when something wakes it.
        b.body->setLinearVelocity(btVector3(0, 0, 0));
        b.body->setAngularVelocity(btVector3(0, 0, 0));
        b.body->forceActivationState(ISLAND_SLEEPING);
    } else {
        b.body->activate(true);
    }
}

// ---------------------------------------------------------------------------
// Character controllers

bool PhysicsWorld::PrepareController(const CharacterController& cc)
{
    Impl& m = *impl_;
    ColliderRecord* rec = cc.record_;
    if (!rec) return false;
    // The capsule may have been resized since the last sync (crouching).
    if (rec->mode == Mode::Controller && !(cc.geometry() == rec->geometry)) {
        // The flag alone is not enough: structureDirty makes PrepareQueries run even if this frame
        // was already synced.
        rec->rebuild = true;
        m.structureDirty = true;
    }
    m.PrepareQueries();
    // False for a controller that has not joined or whose shape could not be built; it has no
    // object to sweep.
    return rec->mode == Mode::Controller && rec->object;
}

// Moves the upright capsule from one centre position to another and reports the first thing that
// blocks it. Bullet sweeps everything except height fields, and FieldSweep then tests those set
// aside; the nearer result wins. Call PrepareController first, since nothing is synced here.
bool PhysicsWorld::SweepController(const CharacterController& cc, Vector3 from, Vector3 delta,
                                   ControllerSweepHit& hit)
{
    Impl& m = *impl_;
    ColliderRecord* rec = cc.record_;
    const float length = delta.magnitude();
    // Below this length there is no reliable direction to divide out.
    if (!rec || !rec->object || length < 1e-7f) return false;
    const btTransform start(btQuaternion::getIdentity(), Bt(from)),
        end(btQuaternion::getIdentity(), Bt(from + delta));
    SweepCallback cb(start.getOrigin(), end.getOrigin());
    cb.filter = {rec->object.get(), &m.settings, &cc.transform(), rec->info.layer};
    cb.direction = Bt(delta / length);
    const auto* shape = static_cast<const btConvexShape*>(rec->object->getCollisionShape());
    m.world.convexSweepTest(shape, start, end, cb, 0);
    const btCollisionObject* found = cb.hasHit() ? cb.m_hitCollisionObject : nullptr;
    btScalar fraction = cb.hasHit() ? cb.m_closestHitFraction : 1;
    btVector3 point = cb.m_hitPointWorld, normal = cb.m_hitNormalWorld;
    int part = cb.part;
    for (const btCollisionObject* field : cb.fields) {
        FieldSweep fs;
        fs.shape = shape;
        fs.from = start;
        fs.to = end;
        fs.field = field->getWorldTransform();
        fs.direction = cb.direction;
        // Starting from the best result so far makes the cast report only triangles that are
        // nearer.
        fs.best = fraction;
        // The triangles under the swept box, found in the field's own frame.
        const btTransform toField = fs.field.inverse();
        btVector3 lo, hi, lo2, hi2;
        // As the capsule does not turn, the boxes at both ends joined together cover the whole
        // path.
        shape->getAabb(toField * start, lo, hi);
        shape->getAabb(toField * end, lo2, hi2);
        lo.setMin(lo2);
        hi.setMax(hi2);
        static_cast<const btConcaveShape*>(field->getCollisionShape())->processAllTriangles(&fs, lo, hi);
        if (fs.best < fraction) {
            found = field;
            fraction = fs.best;
            point = fs.point;
            normal = fs.normal;
            part = fs.part;
        }
    }
    if (!found) return false;
    const ProxyInfo* info = InfoOf(found);
    hit.collider = info ? m.ColliderAt(*info, part) : nullptr;
    if (!hit.collider) return false;
    hit.point = Sq(point);
    hit.normal = Sq(normal).normalized();
    hit.distance = static_cast<float>(fraction) * length;
    return true;
}

// Gives the shift that would move the capsule out of what it overlaps at the given place, or zero.
// With scenery false only body parts and other controllers push.
Vector3 PhysicsWorld::ControllerOverlapPush(const CharacterController& cc, Vector3 at, bool scenery)
{
    Impl& m = *impl_;
    ColliderRecord* rec = cc.record_;
    if (!rec || !rec->object) return Vector3::zero();
    // contactTest works from this pose, so the broadphase box need not follow. The object stays
    // here afterwards; PlaceController sets its lasting pose.
    rec->object->setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(at)));
    PushCallback cb;
    cb.filter = {rec->object.get(), &m.settings, &cc.transform(), rec->info.layer, !scenery};
    m.world.contactTest(rec->object.get(), cb);
    return Sq(cb.push);
}

void PhysicsWorld::PlaceController(CharacterController& cc, Vector3 center)
{
    ColliderRecord* rec = cc.record_;
    Transform& t = cc.transform();
    // Works back from the capsule's centre to the object's origin. With centre offset (0, 1, 0),
    // scale (1, 2, 1) and target (5, 3, 0), the transform goes to (5, 1, 0). This happens even if
    // the controller has not joined the world.
    t.setPosition(center - Vector3::Scale(cc.center, t.lossyScale()));
    if (!rec || !rec->object) return;
    const ShapePose p = cc.pose();
    // Recording the pose tells SyncColliders that the object is already in place, so it is not
    // moved again.
    rec->lastPosition = p.position;
    rec->lastRotation = p.rotation;
    rec->object->setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(p.position)));
    if (rec->inWorld) impl_->world.updateSingleAabb(rec->object.get());
}

}  // namespace sq
