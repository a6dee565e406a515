/*
 * Runs one fixed physics step and turns the contact points Bullet found into trigger touches and
 * solid contacts. FixedStep releases held exits, brings game-side changes in through Prepare,
 * notes velocities, simulates, calls WriteBack, and then has Collect fill the lists handed to the
 * event code. The setters only store a value, which a later Prepare carries into Bullet. All of it
 * works on the one Impl.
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
// After a step

void PhysicsWorld::Impl::Collect(std::vector<PhysicsEvents::Touch>& triggers,
                                 std::vector<PhysicsEvents::Contact>& contacts)
{
    // With several children in one body shape, points of the same manifold can belong to different
    // colliders, so one point can't speak for all.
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
        // The pair filter lets a controller meet a dynamic body, so such manifolds do turn up
        // here; they make no contact event. Triggers pass regardless.
        if (!trigger && (a->controller || b->controller || !(a->dynamic || b->dynamic))) continue;
        const bool onePair = !compound(a) && !compound(b);
        const size_t firstOfManifold = contacts.size();
        for (int k = 0; k < points; ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            // Bullet also keeps points whose surfaces are still apart: a gap of 0.004 counts as
            // touching, one of 0.02 doesn't.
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
            // Bullet's normal points from B towards A. The velocities are those from before the
            // step, since the solver has already changed the current ones.
            Vector3 normal = Sq(pt.m_normalWorldOnB);
            Vector3 va = a->body ? a->body->preStepVelocity : Vector3::zero();
            Vector3 vb = b->body ? b->body->preStepVelocity : Vector3::zero();
            // The lower serial goes first, whichever way Bullet lists the pair: serials 7 and 3
            // become 3 and 7. Velocities swap along, and the normal flips so that it still points
            // from the second collider to the first.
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
            // At most four points are kept per entry; each is the midpoint between the two
            // surfaces, with a negative distance when they overlap.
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

// Defined here because destroying impl_ needs the complete Impl type.
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::Get()
{
    return Engine::current().SubsystemOf<PhysicsWorld>(SubsystemSlot::Physics);
}

PhysicsWorld* PhysicsWorld::Find()
{
    Engine* e = Engine::currentOrNull();
    return e ? static_cast<PhysicsWorld*>(e->subsystem(SubsystemSlot::Physics)) : nullptr;
}

void PhysicsWorld::FixedStep(float dt)
{
    Impl& m = *impl_;
    // Written this way round, the test turns away NaN as well as zero and negative steps.
    if (!(dt > 0)) return;
    if (dt != m.stepLength) {
        // Set before Prepare, which uses it to tell a kinematic jump from a carry: at 0.02 s the
        // limit is 30 * 0.02 = 0.6 m.
        m.stepLength = dt;
        for (auto& b : m.bodies)
            b->mass = -1;  // damping depends on the step
    }
    m.events.FlushHeldExits();
    m.Prepare();
    // Must follow Prepare, which may rebuild both this list and the Bullet bodies in it.
    for (BodyRecord* b : m.writeOrder)
        b->preStepVelocity = Sq(b->body->getLinearVelocity());
    // Exactly one step of dt: no substeps, no interpolation.
    m.world.stepSimulation(dt, 0);
    m.WriteBack();
    m.syncedFrame = Time::frameCount;

    m.touches.clear();
    m.contacts.clear();
    m.Collect(m.touches, m.contacts);
    m.events.AfterStep(m.touches, m.contacts);
}

void PhysicsWorld::AfterTeardown()
{
    impl_->events.FlushHeldExits();
}

void PhysicsWorld::LateFrame(float)
{
    // A deactivation outside a teardown (SetActive(false)) ends here at the latest.
    impl_->events.FlushHeldExits();
}

const PhysicsSettings& PhysicsWorld::settings() const
{
    return impl_->settings;
}

void PhysicsWorld::SetGravity(Vector3 g)
{
    // WatchBodies notices the difference from appliedGravity and then updates the world and its
    // bodies.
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
    if (impl_->settings.Collides(a, b) == collide) return;
    impl_->settings.SetCollides(a, b, collide);
    // Existing pairs were filtered by the old matrix; the flag makes the next Prepare refresh
    // every object once, however many layer pairs changed.
    impl_->filtersDirty = true;
}

void PhysicsWorld::SyncTransforms()
{
    impl_->Prepare();
}

int PhysicsWorld::SimulatedBodyCount()
{
    // The list is only as fresh as the last rebuild. It includes kinematic bodies in the world but
    // not parked ones.
    impl_->Prepare();
    return static_cast<int>(impl_->live.size());
}


}  // namespace sq
