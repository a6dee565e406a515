#include "platform/physics/bullet/WorldRecords.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btSubSimplexConvexCast.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/CharacterJoint.h"

namespace sq {

namespace {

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
        if (!i || i->empty || i->trigger || (moversOnly && !i->mover)) return false;
        if (!settings->Collides(layer, i->layer)) return false;
        return !(root && i->gameObject && i->gameObject->transform().IsChildOf(*root));
    }
};

struct SweepCallback final : btCollisionWorld::ClosestConvexResultCallback {
    SweepCallback(const btVector3& from, const btVector3& to) : ClosestConvexResultCallback(from, to) {}
    ControllerFilter filter;
    btVector3 direction{0, 0, 0};
    int part = -1;
    mutable std::vector<const btCollisionObject*> fields;  // height fields met, swept by FieldSweep
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!filter.Accept(o)) return false;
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
        part = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
    }
};

// The capsule never turns while it moves, so against the triangles of a
// height field a linear cast serves. Bullet's general sweep runs conservative
// advancement on every triangle, allowing for rotation, at several times the cost.
// The hit reports a face's normal, as the field's contacts do: met on a grid
// edge or corner (a ridge), the cast's own normal leans from that edge toward
// the capsule, which is no direction of the ground. Of the faces met at that
// moment, the one nearest the cast's normal counts: the face the capsule is
// more over.
struct FieldSweep final : btTriangleCallback {
    const btConvexShape* shape = nullptr;
    btTransform from, to, field;  // world
    btVector3 direction{0, 0, 0};
    btScalar length = 0;  // of the sweep (m)
    btScalar best = 1;
    btVector3 normal{0, 0, 0}, point{0, 0, 0};  // the cast's, then (Finish) the face's
    int part = -1;

    void processTriangle(btVector3* t, int, int index) override
    {
        btTriangleShape triangle(t[0], t[1], t[2]);
        triangle.setMargin(0);
        btVoronoiSimplexSolver simplex;
        btSubsimplexConvexCast cast(shape, &triangle, &simplex);
        btConvexCast::CastResult r;
        r.m_fraction = 1;
        if (!cast.calcTimeOfImpact(from, to, field, field, r)) return;
        if ((r.m_fraction - best) * length > kSameMoment || r.m_normal.length2() < 1e-4f) return;
        const btVector3 n = r.m_normal.normalized();
        if (n.dot(direction) >= 0) return;  // moving away from it, as in SweepCallback
        btVector3 face = field.getBasis() * (t[1] - t[0]).cross(t[2] - t[0]);
        if (face.length2() < 1e-12f) return;
        face.normalize();
        if (face.dot(n) < 0) face = -face;
        if (r.m_fraction < best) {
            best = r.m_fraction;
            normal = n;
            point = r.m_hitPoint;
        }
        Keep({r.m_fraction, face, index});
    }

    // Puts the face's normal in place of the cast's; false if nothing was met.
    bool Finish()
    {
        const Face* chosen = nullptr;
        for (int i = 0; i < count; ++i) {
            const Face& f = faces[i];
            if ((f.fraction - best) * length > kSameMoment) continue;
            if (!chosen || f.normal.dot(normal) > chosen->normal.dot(normal)) chosen = &f;
        }
        if (!chosen) return false;
        normal = chosen->normal;
        part = chosen->index;
        return true;
    }

private:
    struct Face {
        btScalar fraction;
        btVector3 normal;
        int index;
    };
    // Faces met within this of the first moment of contact (m) met at that
    // moment: the cast finds a moment only to within a few millimetres.
    static constexpr btScalar kSameMoment = 5e-3f;
    static constexpr int kMaxFaces = 8;

    // The faces met near the best moment so far, in a fixed list (a move allocates nothing).
    void Keep(const Face& f)
    {
        int at = count;
        if (count == kMaxFaces) {
            at = 0;
            for (int i = 1; i < count; ++i) {
                if (faces[i].fraction > faces[at].fraction) at = i;
            }
            if (faces[at].fraction <= f.fraction) return;
        } else {
            ++count;
        }
        faces[at] = f;
    }
    Face faces[kMaxFaces];
    int count = 0;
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
        const btScalar depth = -cp.getDistance();
        if (depth <= 1e-4f) return 0;
        // The normal points from the second object to the first; we want it pointing at us.
        const btVector3 n =
            w0->getCollisionObject() == filter.self ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
        // Two triangles of one floor both report the same overlap: add only
        // what the push so far does not already cover along this normal.
        const btScalar covered = push.dot(n);
        if (covered < depth) push += n * (depth - covered);
        return 0;
    }
};

}  // namespace

// ---------------------------------------------------------------------------
// Character controllers

bool PhysicsWorld::PrepareController(const CharacterController& cc)
{
    Impl& m = *impl_;
    ColliderRecord* rec = cc.record_;
    if (!rec) return false;
    // The capsule may have been resized since the last sync (crouching).
    if (rec->mode == Mode::Controller && !(cc.geometry() == rec->geometry)) {
        rec->rebuild = true;
        m.structureDirty = true;
    }
    m.PrepareQueries();
    return rec->mode == Mode::Controller && rec->object;
}

bool PhysicsWorld::SweepController(const CharacterController& cc, Vector3 from, Vector3 delta,
                                   ControllerSweepHit& hit)
{
    Impl& m = *impl_;
    ColliderRecord* rec = cc.record_;
    const float length = delta.magnitude();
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
        fs.length = length;
        fs.best = fraction;
        // The triangles under the swept box, found in the field's own frame.
        const btTransform toField = fs.field.inverse();
        btVector3 lo, hi, lo2, hi2;
        shape->getAabb(toField * start, lo, hi);
        shape->getAabb(toField * end, lo2, hi2);
        lo.setMin(lo2);
        hi.setMax(hi2);
        static_cast<const btConcaveShape*>(field->getCollisionShape())->processAllTriangles(&fs, lo, hi);
        if (fs.best < fraction && fs.Finish()) {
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

Vector3 PhysicsWorld::ControllerOverlapPush(const CharacterController& cc, Vector3 at, bool scenery)
{
    Impl& m = *impl_;
    ColliderRecord* rec = cc.record_;
    if (!rec || !rec->object) return Vector3::zero();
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
    t.setPosition(center - Vector3::Scale(cc.center, t.lossyScale()));
    if (!rec || !rec->object) return;
    const ShapePose p = cc.pose();
    rec->lastPosition = p.position;
    rec->lastRotation = p.rotation;
    rec->object->setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(p.position)));
    if (rec->inWorld) impl_->world.updateSingleAabb(rec->object.get());
}


}  // namespace sq
