#pragma once

// The physics world's internal records: what it keeps for each collider,
// body and joint beside the Bullet objects built from them, and the world's
// own state (PhysicsWorld::Impl). Private to the physics backend.
//
// Invariants:
// - Every enabled Collider, Rigidbody and CharacterJoint has exactly one
//   record here, pointed to by its `record_`; OnDisable removes both.
// - A collider record's `mode` says what it is built as. Unbuilt means the
//   next RebuildStructure decides; Child colliders live in their body's
//   (compound) shape and have no object of their own; every other built
//   mode owns one btCollisionObject, in the world while `inWorld`.
// - `structureDirty` is set by anything that changes who belongs to which
//   body or what shape is built; RebuildStructure clears it having handled
//   every flagged record in dependency order (colliders, bodies, followers,
//   joints). Reads that need the structure (AttachedBody, body state) call
//   it first, which is why some const-looking getters rebuild the world.
// - `writtenPosition`/`writtenRotation` are the transform pose the world last
//   wrote or took; a different pose means game code moved the object.
// - A body record's `followers` lists the Follower colliders it carries, as
//   of the last RebuildStructure; a collider record leaving the world is
//   taken out of it at once. The step visits only those, so its cost follows
//   what moved, not how many colliders there are.
// - A body is `parked` when it can have no effect on anything: kinematic,
//   without a collider of its own, and held by no joint to a simulated body
//   (an animated ragdoll bone). It is out of the Bullet world, its joints
//   have no constraint, and a step only looks at its kinematic flag.
//   RebuildStructure decides it; a collider enabled, a joint to a simulated
//   body or the flag cleared brings it back at its transform's pose.
// - `live`, `parked` and `builtJoints` are as of the last RebuildStructure;
//   whatever could make them stale (a record added or removed) sets
//   `structureDirty`, and the step then walks the full lists instead.
// - `colliderEntries` lists `colliders` in the same order unless
//   `colliderEntriesStale`, which joining and leaving set.
// - A body's settings are applied before RebuildStructure, in WatchBodies:
//   they touch no broadphase, and a body rebuilt there applies them afresh.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "platform/core/Quaternion.h"
#include "platform/core/Ref.h"
#include "platform/core/Vector3.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsEvents.h"
#include "platform/physics/PhysicsSettings.h"
#include "platform/physics/PhysicsShapes.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/bullet/BulletMath.h"

namespace sq {

class CharacterController;
class CharacterJoint;
class GameObject;
class Transform;

namespace detail {

// Contacts up to this far apart count as touching, for events and overlaps.
constexpr float kContactOffset = 0.01f;
// The default surface: no bounce, moderate friction.
constexpr float kFriction = 0.6f;
// A dynamic body whose transform moved this much since the last step was
// moved by game code, not by us: it is teleported there.
constexpr float kTeleportDistance = 1e-4f;
constexpr float kTeleportDot = 1.0f - 1e-6f;
// A kinematic body that moved faster than this in one step was put there
// (respawned, snapped back), not carried: it gets no speed from the jump, so
// it neither shoves what it lands in nor keeps the speed when it turns dynamic.
constexpr float kKinematicTeleportSpeed = 30.0f;  // m/s
// What a body switched from kinematic to dynamic keeps of its recent motion
// at most (a ragdoll at death): a bone flung faster looks like an explosion.
constexpr float kMaxSwitchSpeed = 20.0f;         // m/s
constexpr float kMaxSwitchAngularSpeed = 30.0f;  // rad/s

// Damping in Bullet multiplies velocity by (1 - d)^dt; drag as the scene
// gives it multiplies by 1 / (1 + drag dt) per step.
float DampingFor(float drag, float dt);

// The cache lines from `first` to `last`, both included.
inline void PrefetchSpan(const void* first, const void* last)
{
    const auto line = [](const void* p) { return reinterpret_cast<uintptr_t>(p) & ~uintptr_t{63}; };
    for (uintptr_t p = line(first); p <= line(last); p += 64)
        __builtin_prefetch(reinterpret_cast<const void*>(p));
}

template <class T>
void PrefetchWhole(const T* object)
{
    PrefetchSpan(object, reinterpret_cast<const char*>(object) + sizeof(T) - 1);
}

// Our code refreshes an object's box whenever it moves one, and after each
// step for the bodies the step moved; Bullet's own pass over every object at
// the start of a step would only do it again.
class SteppedWorld final : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    void performDiscreteCollisionDetection() override
    {
        computeOverlappingPairs();
        if (m_dispatcher1) {
            m_dispatcher1->dispatchAllCollisionPairs(m_broadphasePairCache->getOverlappingPairCache(),
                                                     getDispatchInfo(), m_dispatcher1);
        }
    }

    // Bullet's own pass walks every object of the world for its kinematic
    // bodies and waits on each in turn: a level's animals lie all over
    // memory. This one walks the bodies, each asked for a few ahead, and
    // saves the same ones the same way; a save reads and writes only its own
    // body, so the order of the walk changes nothing.
    void saveKinematicState(btScalar timeStep) override
    {
        const int n = m_nonStaticRigidBodies.size();
        for (int i = 0; i < n; ++i) {
            if (i + 4 < n) PrefetchWhole(m_nonStaticRigidBodies[i + 4]);
            btRigidBody* body = m_nonStaticRigidBodies[i];
            if (body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject())
                body->saveKinematicState(timeStep);
        }
    }
};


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

struct ColliderRecord {
    Collider* collider = nullptr;
    CharacterController* controller = nullptr;
    uint32_t serial = 0;
    Mode mode = Mode::Unbuilt;
    bool inWorld = false;
    // The transform's change count when the pose was last read; not known
    // until the first step after the collider was (re)built.
    bool poseKnown = false;
    uint32_t poseCount = 0;
    BodyRecord* body = nullptr;
    ColliderGeometry geometry;  // as built
    Vector3 scale;              // as built
    bool trigger = false;
    bool rebuild = true;
    bool warned = false;
    bool placePending = false;
    int childIndex = -1;
    BuiltShape shape;
    std::unique_ptr<btCollisionObject> object;
    ProxyInfo info;
    btTransform inBody = btTransform::getIdentity();  // Child, Follower: frame in the body's frame
    Vector3 lastPosition;                             // Static, Controller: pose last pushed
    Quaternion lastRotation;
};

struct BodyRecord {
    // What every step reads, together at the front.
    Rigidbody* rb = nullptr;
    std::unique_ptr<btRigidBody> body;
    bool rebuild = true;
    bool inWorld = false;
    bool parked = false;
    bool poseKnown = false;
    // The transform's change count when the pose was last read or written.
    uint32_t poseCount = 0;
    // Settings as applied, to notice edits.
    float mass = 0, drag = 0, angularDrag = 0, sleepThreshold = 0;
    bool kinematic = false, useGravity = true;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    Vector3 writtenPosition;  // transform pose as last written or taken
    Quaternion writtenRotation;
    ProxyInfo info;

    uint32_t serial = 0;
    std::unique_ptr<btCompoundShape> compound;
    btEmptyShape emptyShape;
    std::vector<ColliderRecord*> children;
    std::vector<ColliderRecord*> followers;  // its Follower colliders, refreshed by RebuildStructure
    btTransform offset = btTransform::getIdentity();  // centre-of-mass frame in the transform's frame
    int depth = 0;
    // Filled by RebuildStructure to decide parking.
    int shapes = 0;      // colliders it carries
    bool holds = false;  // jointed to a simulated body
    Vector3 preStepVelocity;
};

// A body in the world or a collider as a step visits them: the record beside
// the component, its object, its transform (and the Bullet body), so that a
// step can ask for all of them a few entries ahead at once. Reached through
// the record, each of those loads waited for the one before it.
struct LiveBody {
    BodyRecord* record = nullptr;
    Rigidbody* rb = nullptr;
    GameObject* gameObject = nullptr;
    const Transform* transform = nullptr;
    btRigidBody* body = nullptr;
};

struct ColliderEntry {
    ColliderRecord* record = nullptr;
    Collider* collider = nullptr;
    GameObject* gameObject = nullptr;
    const Transform* transform = nullptr;
};

struct JointRecord {
    CharacterJoint* joint = nullptr;
    uint32_t serial = 0;
    std::unique_ptr<btConeTwistConstraint> constraint;
    BodyRecord* a = nullptr;
    BodyRecord* b = nullptr;
    Ref<Rigidbody> connected;  // the partner frameInB was taken for
    bool haveFrameB = false;
    btTransform frameInB =
        btTransform::getIdentity();  // joint frame in the partner's transform frame, or the world
    bool rebuild = true;
    bool warned = false;
    Vector3 anchor, axis, swingAxis;
    float low = 0, high = 0, swing1 = 0, swing2 = 0;
};


inline const ProxyInfo* InfoOf(const btCollisionObject* o)
{
    return o ? static_cast<const ProxyInfo*>(o->getUserPointer()) : nullptr;
}
inline const ProxyInfo* InfoOf(const btBroadphaseProxy* p)
{
    return InfoOf(static_cast<const btCollisionObject*>(p->m_clientObject));
}

// Who meets whom, as engines usually have it: scenery never meets scenery;
// triggers need a moving party; solid contacts need a simulated body.
inline bool ShouldPair(const ProxyInfo& a, const ProxyInfo& b, const PhysicsSettings& s)
{
    if (a.empty || b.empty) return false;
    if (a.body && a.body == b.body) return false;
    if (!s.Collides(a.layer, b.layer)) return false;
    if (a.trigger || b.trigger) return a.mover || b.mover;
    if (a.controller && b.controller) return false;
    return a.dynamic || b.dynamic;
}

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

inline bool QuerySees(const ProxyInfo* i, int32_t mask, bool triggers)
{
    if (!i || i->empty) return false;
    if (i->trigger && !triggers) return false;
    return PhysicsSettings::ValidLayer(i->layer) ? ((static_cast<uint32_t>(mask) >> i->layer) & 1u) != 0
                                                 : true;
}

}  // namespace detail

using detail::BodyRecord;
using detail::BuiltShape;
using detail::ColliderRecord;
using detail::JointRecord;
using detail::Mode;
using detail::ProxyInfo;
using namespace detail;

// ---------------------------------------------------------------------------

struct PhysicsWorld::Impl {
    Impl();
    ~Impl();

    PhysicsSettings settings;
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
    std::vector<BodyRecord*> writeOrder;        // dynamic bodies, parents before children
    std::vector<LiveBody> live;                 // bodies in the Bullet world
    std::vector<std::pair<const Rigidbody*, BodyRecord*>> parked;  // parked bodies, watched for their flag
    std::vector<JointRecord*> builtJoints;      // joints with a constraint
    std::vector<ColliderEntry> colliderEntries;  // `colliders` as SyncColliders visits them
    bool colliderEntriesStale = true;            // a collider joined or left since they were listed
    std::vector<PhysicsEvents::Touch> touches;  // found in the last step, kept for their capacity
    std::vector<PhysicsEvents::Contact> contacts;
    uint32_t nextSerial = 1;
    bool structureDirty = false;
    bool filtersDirty = false;
    int syncedFrame = -1;
    float stepLength = 0.02f;
    Vector3 appliedGravity;

    // Preparing for a step or a query.
    void Prepare();
    void PrepareQueries();
    void EnsureBody(BodyRecord& b);
    void ListColliders();
    void SyncColliders();
    void SyncJoints();
    void WatchBodies();
    void SyncBodies();
    void ParkBodies();
    void Park(BodyRecord& b);
    void BecomeMovingTrigger(ColliderRecord& c);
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
    void SetSweptCollision(BodyRecord& b);
    void RemoveBodyFromWorld(BodyRecord& b);
    void ApplyGravity(BodyRecord& b);
    void WriteBack();

    // Joints.
    void BuildJoint(JointRecord& j);
    void DropConstraint(JointRecord& j);

    void Collect(std::vector<PhysicsEvents::Touch>& triggers, std::vector<PhysicsEvents::Contact>& contacts);
    bool HitTriggers(QueryTriggerInteraction q) const
    {
        return q == QueryTriggerInteraction::UseGlobal ? settings.queriesHitTriggers
                                                       : q == QueryTriggerInteraction::Collide;
    }
};

}  // namespace sq
