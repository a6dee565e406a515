#include "platform/physics/CharacterController.h"

#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/ControllerColliderHit.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

void ReflectEnum(EnumReflector& r, CollisionFlags*)
{
    r.Value("None", CollisionFlags::None);
    r.Value("Sides", CollisionFlags::Sides);
    r.Value("Above", CollisionFlags::Above);
    r.Value("Below", CollisionFlags::Below);
}

void CharacterController::Reflect(Reflector& r)
{
    r.Base<Collider>();
    r.Field("height", &CharacterController::height);
    r.Field("radius", &CharacterController::radius);
    r.Field("center", &CharacterController::center);
    r.Field("skinWidth", &CharacterController::skinWidth);
    r.Field("stepOffset", &CharacterController::stepOffset);
    r.Field("slopeLimit", &CharacterController::slopeLimit);
    r.Field("minMoveDistance", &CharacterController::minMoveDistance);
    r.Operation("Move", &CharacterController::Move);
}

ColliderGeometry CharacterController::geometry() const
{
    ColliderGeometry g;
    g.kind = ColliderKind::Controller;
    g.center = center;
    g.radius = radius;
    g.height = height;
    return g;
}

ShapePose CharacterController::pose() const
{
    // The capsule stays upright whatever the object's rotation.
    const Transform& t = transform();
    const Vector3 s = t.lossyScale();
    return {t.position() + Vector3::Scale(center, s), Quaternion::identity(), s};
}

void CharacterController::WorldCapsule(Vector3& centre, float& worldRadius, float& halfHeight) const
{
    const ShapePose p = pose();
    centre = p.position;
    worldRadius = std::fabs(radius) * Mathf::Max(std::fabs(p.scale.x), std::fabs(p.scale.z));
    halfHeight = Mathf::Max(std::fabs(height) * std::fabs(p.scale.y), 2 * worldRadius) * 0.5f;
}

Bounds CharacterController::ComputeBounds(const ShapePose&) const
{
    Vector3 c;
    float r, half;
    WorldCapsule(c, r, half);
    const Vector3 axis{0, half - r, 0};
    return CapsuleBounds(c - axis, c + axis, r);
}

Vector3 CharacterController::ComputeClosestPoint(const ShapePose&, Vector3 point) const
{
    Vector3 c;
    float r, half;
    WorldCapsule(c, r, half);
    const Vector3 axis{0, half - r, 0};
    return CapsuleClosestPoint(c - axis, c + axis, r, point);
}

namespace {

enum class Pass { Up, Side, Down };

struct MoveState {
    const CharacterController* cc = nullptr;
    PhysicsWorld* world = nullptr;
    Vector3 start;  // capsule centre when the move began
    Vector3 pos;    // capsule centre now
    float radius = 0, half = 0, gap = 0, cosSlope = 0;
    float stepOffset = 0;  // 0 when the walker may not climb (not on the ground)
    CollisionFlags flags = CollisionFlags::None;
    bool blocked = false;      // going across met something too steep to walk
    bool landedSteep = false;  // coming down met something too steep to stand on
    struct Touch {
        Ref<Collider> collider;
        Vector3 point, normal;
        float length;
    };
    // Each collider once per move; a move meets a handful (ground, a wall, a
    // step), so a fixed list keeps Move free of allocation.
    static constexpr size_t kMaxTouches = 16;
    std::array<Touch, kMaxTouches> touches;
    size_t touchCount = 0;
};

// Whether a hit too steep by its normal is the edge of a step the walker
// may stand on: the contact lies above the foot by no more than the step
// offset, and just beyond it, away from the capsule, the obstacle has a
// walkable top face level with it. The normal at an edge depends on how far
// past it the capsule got in one frame; the height does not, so climbing
// does not depend on the frame rate.
bool StepEdge(const MoveState& m, const ControllerSweepHit& hit)
{
    if (m.stepOffset <= 0 || !hit.collider) return false;
    // The capsule hovers a skin above what it stands on.
    const float ground = m.start.y - m.half - m.gap;
    const float rise = hit.point.y - ground;
    if (rise <= 0 || rise > m.stepOffset) return false;
    Vector3 away{-hit.normal.x, 0, -hit.normal.z};
    if (away.sqrMagnitude() < 1e-8f) return false;
    away = away.normalized();
    constexpr float kInset = 0.02f, kAbove = 0.05f, kLevel = 0.03f;
    RaycastHit top;
    const Vector3 origin = hit.point + away * kInset + Vector3{0, kAbove, 0};
    if (!m.world->Raycast(origin, Vector3::down(), kAbove + kLevel, Physics::AllLayers,
                          QueryTriggerInteraction::Ignore, &top)) {
        return false;
    }
    return top.collider.get() == hit.collider && top.distance > 1e-3f && top.normal.y >= m.cosSlope &&
           std::fabs(top.point.y - hit.point.y) < kLevel;
}

void Record(MoveState& m, const ControllerSweepHit& hit, Pass pass, bool walkable)
{
    // By the part of the move that met it: rising meets what is above, falling
    // what is below, and going across meets sides, or ground where it can be walked.
    if (pass == Pass::Up) {
        m.flags |= CollisionFlags::Above;
    } else if (pass == Pass::Down || walkable) {
        m.flags |= CollisionFlags::Below;
    } else {
        m.flags |= CollisionFlags::Sides;
        m.blocked = true;
    }
    for (size_t i = 0; i < m.touchCount; ++i) {
        if (m.touches[i].collider.get() == hit.collider) return;
    }
    if (m.touchCount == MoveState::kMaxTouches) return;  // the rest of a pile-up goes untold
    m.touches[m.touchCount++] = {Ref<Collider>(hit.collider), hit.point, hit.normal,
                                 (m.pos - m.start).magnitude()};
}

// Moves by `motion`, stopping a skin short of what is hit and sliding along
// it: along a wall, up a walkable slope, around a corner (the crease of two
// planes). A rise stops at what it hits; a fall stops on walkable ground and
// slides down anything steeper. The last `optional` metres of a fall are only
// taken if there is ground within them to land on: that keeps a walker on
// the ground going downhill and down steps.
void Slide(MoveState& m, Vector3 motion, Pass pass, float optional = 0)
{
    Vector3 remaining = motion;
    Vector3 firstPlane;
    int planes = 0;
    for (int i = 0; i < 4; ++i) {
        const float len = remaining.magnitude();
        if (len < 1e-6f) break;
        const Vector3 dir = remaining / len;
        const float required = len - (i == 0 ? optional : 0.0f);
        ControllerSweepHit hit;
        // A skin further than asked, so that a surface inside the skin is found and kept at it.
        if (!m.world->SweepController(*m.cc, m.pos, dir * (len + m.gap), hit)) {
            m.pos += dir * Mathf::Max(required, 0.0f);
            break;
        }
        // Stop where the gap to the surface, along its normal, is the skin.
        const float approach = Mathf::Max(-Vector3::Dot(dir, hit.normal), 0.1f);
        const float travel = Mathf::Clamp(hit.distance - m.gap / approach, 0.0f, len);
        m.pos += dir * travel;
        // Landing on a step's edge counts as ground; going across, the edge
        // still blocks, so the lifted move (Stepped) is what climbs it.
        const bool walkable = hit.normal.y >= m.cosSlope || (pass == Pass::Down && StepEdge(m, hit));
        Record(m, hit, pass, walkable);
        if (pass == Pass::Up) break;
        float left = len - travel;
        if (pass == Pass::Down) {
            if (walkable) break;
            m.landedSteep = true;
            left = Mathf::Max(0.0f, required - travel);  // sliding down a steep face takes no snap
        }
        Vector3 n = hit.normal;
        if (pass == Pass::Side && !walkable) {
            // Too steep to walk: it stands in the way like a wall, however it leans.
            const Vector3 flat{n.x, 0, n.z};
            if (flat.sqrMagnitude() > 1e-8f) n = flat.normalized();
        }
        remaining = dir * left;
        if (planes == 0) {
            remaining = Vector3::ProjectOnPlane(remaining, n);
            firstPlane = n;
        } else {
            const Vector3 crease = Vector3::Cross(firstPlane, n);
            if (crease.sqrMagnitude() < 1e-8f) {
                remaining = Vector3::ProjectOnPlane(remaining, n);
            } else {
                const Vector3 along = crease.normalized();
                remaining = along * Vector3::Dot(remaining, along);
            }
        }
        ++planes;
        // Never turn back against what was asked.
        if (Vector3::Dot(remaining, motion) <= 0) break;
    }
}

void Reset(MoveState& m)
{
    m.pos = m.start;
    m.flags = CollisionFlags::None;
    m.blocked = m.landedSteep = false;
    m.touchCount = 0;
}

// Up, across, down at the present height. A walker on the ground falls at
// least as far as the step offset when there is ground that close.
void Plain(MoveState& m, Vector3 motion, float snap)
{
    Reset(m);
    if (motion.y > 0) Slide(m, {0, motion.y, 0}, Pass::Up);
    const Vector3 side{motion.x, 0, motion.z};
    if (side.sqrMagnitude() > 0) Slide(m, side, Pass::Side);
    const float down = Mathf::Max(-motion.y, 0.0f);
    if (down + snap > 0) Slide(m, {0, -(down + snap), 0}, Pass::Down, snap);
}

// The same lifted by the step offset and lowered again after, which climbs
// a step within the offset. False if it only got onto something too steep
// to stand on, above where it started.
bool Stepped(MoveState& m, Vector3 motion, float lift)
{
    Reset(m);
    const float up = Mathf::Max(motion.y, 0.0f);
    Slide(m, {0, up + lift, 0}, Pass::Up);
    const float stepLift = Mathf::Max(0.0f, m.pos.y - m.start.y - up);
    if (up == 0) {
        // A ceiling met only by the step's own lift is no news.
        m.touchCount = 0;
        m.flags = CollisionFlags::None;
    }
    Slide(m, {motion.x, 0, motion.z}, Pass::Side);
    const float drop = Mathf::Max(-motion.y, 0.0f) + stepLift;
    if (drop > 0) Slide(m, {0, -drop, 0}, Pass::Down);
    return !(m.landedSteep && m.pos.y > m.start.y + 1e-4f);
}

// How much of `push` the capsule at `centre` can take before it comes
// within a skin of something; a surface it moves away from (what pushes)
// does not stop it.
Vector3 RoomFor(PhysicsWorld& world, const CharacterController& cc, Vector3 centre, Vector3 push, float gap)
{
    const float len = push.magnitude();
    const Vector3 dir = push / len;
    ControllerSweepHit hit;
    if (!world.SweepController(cc, centre, dir * (len + gap), hit)) return push;
    const float approach = Mathf::Max(-Vector3::Dot(dir, hit.normal), 0.1f);
    return dir * Mathf::Clamp(hit.distance - gap / approach, 0.0f, len);
}

}  // namespace

void CharacterController::Place(PhysicsWorld& world, Vector3 centre)
{
    world.PlaceController(*this, centre);
    float r, half;
    WorldCapsule(placedAt_, r, half);
    placed_ = true;
}

CollisionFlags CharacterController::Move(Vector3 motion)
{
    PhysicsWorld* world = PhysicsWorld::Find();
    if (!attached() || !isActiveAndEnabled() || !world || !world->PrepareController(*this)) {
        if (!warnedInactive_) {
            warnedInactive_ = true;
            Debug::LogError("CharacterController.Move called on inactive controller", this);
        }
        return CollisionFlags::None;
    }
    MoveState m;
    m.cc = this;
    m.world = world;
    Vector3 centre;
    WorldCapsule(centre, m.radius, m.half);
    m.gap = Mathf::Clamp(skinWidth, 1e-3f, Mathf::Max(m.radius * 0.5f, 1e-3f));
    m.cosSlope = std::cos(Mathf::Clamp(slopeLimit, 0.0f, 89.9f) * Mathf::Deg2Rad);
    const Vector3 before = centre;

    // Out of whatever moved into the capsule since the last move. Scenery
    // cannot have, unless the object was put somewhere new by other code.
    // What moves pushes only as far as there is room: debris thrown onto the
    // capsule from above would otherwise press it into the ground, and once
    // below a terrain's surface nothing holds it up. It gives way instead.
    const bool teleported = !placed_ || Vector3::Distance(centre, placedAt_) > 1e-3f;
    for (int i = 0; i < 4; ++i) {
        Vector3 push = world->ControllerOverlapPush(*this, centre, teleported);
        if (push.sqrMagnitude() < 1e-10f) break;
        if (!teleported) push = RoomFor(*world, *this, centre, push, m.gap);
        if (push.sqrMagnitude() < 1e-10f) break;
        centre += push;
    }
    if (motion.magnitude() < minMoveDistance) {
        Place(*world, centre);
        return CollisionFlags::None;
    }
    m.start = centre;
    // Across at the present height first; only when something too steep
    // stands in the way, again lifted by the step offset, keeping whichever
    // got further.
    const bool grounded = isGrounded_;
    m.stepOffset = grounded ? Mathf::Max(stepOffset, 0.0f) : 0.0f;
    const float snap = grounded && motion.y <= 0 ? Mathf::Max(stepOffset, 0.0f) : 0.0f;
    Plain(m, motion, snap);
    const Vector3 side{motion.x, 0, motion.z};
    if (m.blocked && grounded && stepOffset > 0 && side.sqrMagnitude() > 0) {
        MoveState lifted = m;
        if (Stepped(lifted, motion, stepOffset)) {
            const Vector3 along = side.normalized();
            if (Vector3::Dot(lifted.pos - m.start, along) > Vector3::Dot(m.pos - m.start, along) + 1e-4f) {
                m = std::move(lifted);
            }
        }
    }
    Place(*world, m.pos);

    velocity_ = Time::deltaTime > 0 ? (m.pos - before) / Time::deltaTime : Vector3::zero();
    collisionFlags_ = m.flags;
    isGrounded_ = HasAny(m.flags, CollisionFlags::Below);

    // The news goes out last: a handler may move, disable or destroy anything.
    const CollisionFlags result = collisionFlags_;
    const Vector3 direction = motion.normalized();
    const Ref<CharacterController> self(this);
    // Components are only ever appended during a frame (removal waits for
    // its end), so the ones there now keep their places: those added by a
    // handler hear from the next move.
    GameObject& go = gameObject();
    const size_t listeners = go.components().size();
    for (size_t k = 0; k < m.touchCount; ++k) {
        const MoveState::Touch& t = m.touches[k];
        for (size_t i = 0; i < listeners && i < go.components().size(); ++i) {
            Collider* other = t.collider.get();
            Component* c = go.components()[i].get();
            if (!self || !other) break;
            if (!c || !c->isActiveAndEnabled()) continue;
            ControllerColliderHit hit;
            hit.controller = this;
            hit.collider = other;
            hit.rigidbody = other->attachedRigidbody();
            hit.gameObject = &other->gameObject();
            hit.transform = &other->transform();
            hit.point = t.point;
            hit.normal = t.normal;
            hit.moveDirection = direction;
            hit.moveLength = t.length;
            c->OnControllerColliderHit(hit);
        }
    }
    return result;
}

}  // namespace sq
