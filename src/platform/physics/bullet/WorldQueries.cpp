/*
 * Answers ray and sphere queries by running Bullet's tests with callbacks that filter and gather
 * hits, then mapping each Bullet object and part number back to a Collider through ColliderAt.
 * Each query rejects unusable input, calls PrepareQueries before it reads the world, and copies
 * the layer mask and trigger choice into its callback. Raycast keeps the nearest hit, RaycastAll
 * sorts by distance and keeps one hit per collider, and OverlapSphere returns distinct colliders
 * ordered by record serial. Hits that map to no collider are dropped.
 */
#include "platform/physics/bullet/WorldRecords.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <btBulletCollisionCommon.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>

#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/CharacterJoint.h"

namespace sq {

namespace {

// Keeps the nearest hit, as its base class does, and also the part that was struck, which the base
// class does not store.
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
        // Bullet reports a hit here only if it is no farther than the closest so far, so the last
        // part stored belongs to the hit the base class keeps. The number is a triangle in a mesh
        // or a child in a compound shape, and -1 when Bullet gives no shape info.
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
        // Some shapes report the normal in the object's own frame, so it is turned into world
        // space while the object is at hand.
        const btVector3 n = normalInWorldSpace
                                ? r.m_hitNormalLocal
                                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        hits.push_back({r.m_collisionObject, static_cast<float>(r.m_hitFraction), n,
                        r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1});
        // The closest fraction is never lowered, so Bullet does not shorten the ray and goes on to
        // report hits behind this one.
        return m_closestHitFraction;
    }
};

// Gathers what touches the probe, one entry per contact point, so the same object can appear many
// times.
struct OverlapCallback final : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* self = nullptr;
    int32_t mask = -1;
    bool triggers = true;
    std::vector<std::pair<const btCollisionObject*, int>> found;
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        return QuerySees(InfoOf(proxy), mask, triggers);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override
    {
        // A positive distance is a gap. Bullet can report points that are near but not touching,
        // and those more than 0.0001 apart are ignored.
        if (cp.getDistance() > 1e-4f) return 0;
        // The probe may come as either side of the pair, so the other side is recorded together
        // with its own part index.
        if (w0->getCollisionObject() == self) {
            found.emplace_back(w1->getCollisionObject(), index1);
        } else {
            found.emplace_back(w0->getCollisionObject(), index0);
        }
        return 0;
    }
};

}  // namespace

// ---------------------------------------------------------------------------
// Queries

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask,
                           QueryTriggerInteraction triggers, RaycastHit* hit)
{
    Impl& m = *impl_;
    const Vector3 dir = direction.normalized();
    // Written as a negated test so that a NaN distance is refused along with zero and negative
    // ones.
    if (dir == Vector3::zero() || !(maxDistance > 0)) return false;
    // Must come before the bounds are read, since they limit the ray's length.
    m.PrepareQueries();
    // An endless ray stops just past everything there is: far ends make
    // Bullet's fractions coarse.
    btVector3 lo, hi;
    m.broadphase.getBroadphaseAabb(lo, hi);
    // The sum of the distances to both corners, doubled, reaches past the whole box from any
    // origin, and the extra 1 keeps the length above zero. With corners (-3, 0, -4) and (3, 0, 4)
    // and the origin at zero, each distance is 5 and the reach is 21; an infinite maxDistance
    // becomes 21, while 8 stays 8.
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
    // The caller may pass null to learn only whether something was hit. On a miss the structure is
    // left untouched.
    if (hit) {
        hit->point = Sq(cb.m_hitPointWorld);
        hit->normal = Sq(cb.m_hitNormalWorld).normalized();
        // Fractions are measured along the shortened ray, so they are scaled by length and not by
        // maxDistance: 0.5 of a ray cut to 21 is 10.5.
        hit->distance = static_cast<float>(cb.m_closestHitFraction) * length;
        hit->collider = c;
        // For a body's child shapes info->collider is null and the part is a child number, which
        // must not be passed on as a triangle.
        const bool triangles = info->collider && (info->collider->geometry.kind == ColliderKind::Mesh ||
                                                  info->collider->geometry.kind == ColliderKind::Terrain);
        hit->triangleIndex = triangles ? cb.part : -1;
    }
    return true;
}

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
    // Bullet reports hits in the order it visits objects. The loop below keeps the first hit for
    // each collider, so without this sort it might not be the nearest. Equal fractions stay in the
    // order reported.
    std::stable_sort(
        cb.hits.begin(), cb.hits.end(),
        [](const AllRayCallback::Hit& x, const AllRayCallback::Hit& y) { return x.fraction < y.fraction; });
    // If a mesh is hit at 0.2 and 0.6 and a box at 0.4, the result is the mesh at 0.2 and then the
    // box at 0.4.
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
    // Refuses negative and NaN radii. Zero is accepted and raised to 0.0001 below, so it acts as a
    // point test.
    if (!(radius >= 0)) return out;
    m.PrepareQueries();
    btSphereShape sphere(std::max(radius, 1e-4f));
    // The probe is never added to the world, so it can live on the stack and other queries do not
    // see it.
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
        // The serial is paired with the collider to give the sort a key that does not depend on
        // memory addresses.
        if (c && c->record_) found.emplace_back(c->record_->serial, c);
    }
    // Sorting brings repeated contacts together so that unique can drop them: serials 7, 3, 7
    // become 3, 7. It also makes the result independent of the order in which Bullet found the
    // contacts.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    for (const auto& f : found)
        out.push_back(f.second);
    return out;
}


}  // namespace sq
