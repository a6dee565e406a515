// The per-frame half of ParticleSystem: emission, motion, collision and the
// collision messages.

#include <algorithm>
#include <cmath>

#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Mathf.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/particles/ParticleWorld.h"

#if SQ_PARTICLES_WITH_PHYSICS
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsSettings.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RaycastHit.h"
#endif

namespace sq {

namespace {

using C = ParticlePool;

// Standard gravity, for builds without the physics module.
constexpr Vector3 kDefaultGravity{0, -9.81f, 0};
// A system can wrap its cycle this often within one step; beyond that the
// rest of the step's emission is dropped rather than looping on.
constexpr int kMaxWrapsPerStep = 64;
// Bounced particles rest this far (m) off the surface beyond their radius, so
// the next ray does not start inside what it just hit.
constexpr float kSkin = 1e-3f;

Vector3 WorldGravity()
{
#if SQ_PARTICLES_WITH_PHYSICS
    if (PhysicsWorld* world = PhysicsWorld::Find()) return world->settings().gravity;
#endif
    return kDefaultGravity;
}

// Ages and moves `n` particles (a whole number of blocks) by one step. The
// channels come in as parameters because GCC trusts `restrict` there and not
// on locals; with that and the fixed inner trip count this becomes vector
// code at -O2.
void MoveFreely(float* __restrict px, float* __restrict py, float* __restrict pz, float* __restrict vx,
                float* __restrict vy, float* __restrict vz, float* __restrict age, int n, float dt,
                Vector3 dv)
{
    constexpr int kBlock = ParticlePool::kBlock;
    for (int b = 0; b < n; b += kBlock) {
        for (int i = b; i < b + kBlock; ++i) {
            age[i] += dt;
            vx[i] += dv.x;
            vy[i] += dv.y;
            vz[i] += dv.z;
            px[i] += vx[i] * dt;
            py[i] += vy[i] * dt;
            pz[i] += vz[i] * dt;
        }
    }
}

}  // namespace

void ParticleSystem::Step(float dt)
{
    Sanitize();
    if (pool_.capacity() != main.maxParticles) pool_.SetCapacity(main.maxParticles);
    dt *= main.simulationSpeed;
    if (!(dt > 0)) return;

    const Pose pose = CurrentPose();
    const bool local = main.simulationSpace == SimulationSpace::Local;
    Vector3 gravity = main.gravityModifier != 0 ? WorldGravity() * main.gravityModifier : Vector3::zero();
    if (local) gravity = pose.inverseRotation * gravity;

    if (pool_.count() > 0) {
        if (collision.enabled) {
            IntegrateColliding(dt, gravity, pose);
        } else {
            Integrate(dt, gravity);
        }
        pool_.RemoveExpired();
    }
    if (emitting_) AdvanceEmission(dt, pose);
    if (!emitting_ && pool_.count() == 0) playing_ = false;
    // Last, so that whatever the listeners do to this system (stop it, clear
    // it, destroy it) happens between steps, never inside one.
    if (!hits_.empty()) SendCollisionMessages();
}

void ParticleSystem::Integrate(float dt, Vector3 gravity)
{
    MoveFreely(pool_[C::PositionX], pool_[C::PositionY], pool_[C::PositionZ], pool_[C::VelocityX],
               pool_[C::VelocityY], pool_[C::VelocityZ], pool_[C::Age], pool_.paddedCount(), dt,
               gravity * dt);
}

void ParticleSystem::IntegrateColliding(float dt, Vector3 gravity, const Pose& pose)
{
#if SQ_PARTICLES_WITH_PHYSICS
    // No physics world yet means no collider anywhere: nothing to hit.
    if (!PhysicsWorld::Find()) {
        Integrate(dt, gravity);
        return;
    }
    const bool local = main.simulationSpace == SimulationSpace::Local;
    const int n = pool_.count();
    float* px = pool_[C::PositionX];
    float* py = pool_[C::PositionY];
    float* pz = pool_[C::PositionZ];
    float* vx = pool_[C::VelocityX];
    float* vy = pool_[C::VelocityY];
    float* vz = pool_[C::VelocityZ];
    float* age = pool_[C::Age];
    float* life = pool_[C::Lifetime];
    const float* size = pool_[C::Size];
    const Vector3 dv = gravity * dt;
    const float radiusFactor = 0.5f * collision.radiusScale;
    const float keep = 1.0f - collision.lifetimeLoss;
    const float minSpeedSq = collision.minKillSpeed * collision.minKillSpeed;
    RaycastHit hit;
    for (int i = 0; i < n; ++i) {
        age[i] += dt;
        Vector3 v{vx[i] + dv.x, vy[i] + dv.y, vz[i] + dv.z};
        Vector3 p{px[i], py[i], pz[i]};
        const Vector3 move = v * dt;
        const float length = move.magnitude();
        // A particle that dies this step, or does not move, casts no ray.
        if (age[i] < life[i] && length > 0) {
            const float radius = size[i] * radiusFactor;
            const Vector3 from = local ? pose.origin + pose.rotation * p : p;
            const Vector3 along = local ? pose.rotation * move : move;
            if (Physics::Raycast(from, along, hit, length + radius, collision.collidesWith,
                                 QueryTriggerInteraction::Ignore)) {
                if (collision.sendCollisionMessages) {
                    // Forty particles into one animal are one report of this step.
                    Collider* c = hit.collider.get();
                    if (c && c->attached() &&
                        std::find(hitColliders_.begin(), hitColliders_.end(), c) == hitColliders_.end()) {
                        hitColliders_.push_back(c);
                        hits_.emplace_back(c->gameObject());
                    }
                }
                life[i] = keep > 0 ? life[i] * keep : 0;
                const Vector3 normal = local ? pose.inverseRotation * hit.normal : hit.normal;
                const float into = Vector3::Dot(v, normal);
                if (into < 0) v -= normal * ((1.0f + collision.bounce) * into);
                const Vector3 rest = hit.point + hit.normal * (radius + kSkin);
                p = local ? pose.inverseRotation * (rest - pose.origin) : rest;
                if (minSpeedSq > 0 && v.sqrMagnitude() < minSpeedSq) life[i] = 0;
            } else {
                p += move;
            }
        } else {
            p += move;
        }
        px[i] = p.x;
        py[i] = p.y;
        pz[i] = p.z;
        vx[i] = v.x;
        vy[i] = v.y;
        vz[i] = v.z;
    }
#else
    (void)pose;
    if (!warnedNoPhysics_) {
        warnedNoPhysics_ = true;
        Debug::LogWarning("ParticleSystem on '" + gameObject().name +
                              "': collision needs the physics module, which this build leaves out; particles "
                              "pass through everything",
                          this);
    }
    Integrate(dt, gravity);
#endif
}

void ParticleSystem::AdvanceEmission(float dt, const Pose& pose)
{
    const float duration = main.duration;
    int64_t due = 0;
    const int64_t room = pool_.capacity() - pool_.count();
    float t0 = time_, left = dt;
    for (int wraps = 0;; ++wraps) {
        const float end = std::min(t0 + left, duration);
        if (emission.enabled) {
            emitCarry_ += emission.rateOverTime * (end - t0);
            for (size_t k = 0; k < emission.bursts.size(); ++k) {
                const Burst& b = emission.bursts[k];
                int32_t& fired = burstCycles_[k];
                while (b.cycles == 0 || fired < b.cycles) {
                    const float at = b.time + static_cast<float>(fired) * b.interval;
                    if (at >= duration || at > end) break;
                    due = std::min<int64_t>(due + b.count, room);
                    ++fired;
                }
            }
        }
        left -= end - t0;
        if (end < duration) {
            time_ = end;
            break;
        }
        if (!main.looping) {
            time_ = duration;
            emitting_ = false;
            break;
        }
        t0 = 0;
        std::fill(burstCycles_.begin(), burstCycles_.end(), 0);
        if (!(left > 0) || wraps >= kMaxWrapsPerStep) {
            time_ = 0;
            break;
        }
    }
    // The pool's room caps what is owed, so a full pool drops emission
    // rather than saving it up.
    const float whole = std::floor(emitCarry_);
    emitCarry_ -= whole;
    due = std::min<int64_t>(due + static_cast<int64_t>(std::min(whole, 2e9f)), room);
    if (due > 0) EmitNow(due, pose);
}

void ParticleSystem::EmitNow(int64_t count, const Pose& pose)
{
    const bool local = main.simulationSpace == SimulationSpace::Local;
    EffectsRandom& random = ParticleWorld::Get().random();
    for (int64_t k = 0; k < count; ++k) {
        const int i = pool_.Push();
        if (i < 0) return;
        Vector3 position, direction;
        SampleShape(random, position, direction);
        position = Vector3::Scale(pose.scale, position);
        Vector3 velocity = direction * main.startSpeed;
        if (!local) {
            position = pose.origin + pose.rotation * position;
            velocity = pose.rotation * velocity;
        }
        pool_[C::PositionX][i] = position.x;
        pool_[C::PositionY][i] = position.y;
        pool_[C::PositionZ][i] = position.z;
        pool_[C::VelocityX][i] = velocity.x;
        pool_[C::VelocityY][i] = velocity.y;
        pool_[C::VelocityZ][i] = velocity.z;
        pool_[C::Age][i] = 0;
        pool_[C::Lifetime][i] = main.startLifetime;
        pool_[C::Size][i] = main.startSize;
        pool_[C::ColorR][i] = main.startColor.r;
        pool_[C::ColorG][i] = main.startColor.g;
        pool_[C::ColorB][i] = main.startColor.b;
        pool_[C::ColorA][i] = main.startColor.a;
    }
}

void ParticleSystem::SampleShape(EffectsRandom& random, Vector3& position, Vector3& direction) const
{
    if (!shape.enabled) {
        position = Vector3::zero();
        direction = Vector3::forward();
        return;
    }
    switch (shape.shapeType) {
        case ShapeType::Cone: {
            // Uniform over the disc; the further out a particle starts, the more
            // it leans toward the rim's angle. A point cone (radius 0) spreads
            // its directions the same way.
            const float phi = random.Range(0.0f, 2.0f * Mathf::PI);
            const float u = std::sqrt(random.value());
            const float tilt = shape.angle * Mathf::Deg2Rad * u;
            const float c = std::cos(phi), s = std::sin(phi);
            position = {shape.radius * u * c, shape.radius * u * s, 0};
            direction = {std::sin(tilt) * c, std::sin(tilt) * s, std::cos(tilt)};
            return;
        }
        case ShapeType::Sphere: {
            // Uniform in the ball, flying straight out from its centre.
            const float z = random.Range(-1.0f, 1.0f);
            const float phi = random.Range(0.0f, 2.0f * Mathf::PI);
            const float ring = std::sqrt(std::max(0.0f, 1.0f - z * z));
            direction = {ring * std::cos(phi), ring * std::sin(phi), z};
            position = direction * (shape.radius * std::cbrt(random.value()));
            return;
        }
        case ShapeType::Box:
            position = {(random.value() - 0.5f) * shape.boxSize.x,
                        (random.value() - 0.5f) * shape.boxSize.y,
                        (random.value() - 0.5f) * shape.boxSize.z};
            direction = Vector3::forward();
            return;
    }
    position = Vector3::zero();
    direction = Vector3::forward();
}

void ParticleSystem::SendCollisionMessages()
{
    // A listener may destroy this system outright; after each call nothing
    // of it is touched unless `self` says it still exists.
    const Ref<ParticleSystem> self(this);
    for (size_t e = 0; self && e < hits_.size(); ++e) {
        const Ref<GameObject> other = hits_[e];
        if (!other || !attached()) continue;
        const Ref<GameObject> mine(&gameObject());
        Tell(*mine, other, self);
        if (!self || !other || !mine || other.get() == mine.get()) continue;
        Tell(*other, mine, self);
    }
    if (self) {
        hits_.clear();
        hitColliders_.clear();
    }
}

void ParticleSystem::Tell(GameObject& to, const Ref<GameObject>& about, const Ref<ParticleSystem>& self)
{
    listeners_.clear();
    for (const auto& c : to.components())
        listeners_.emplace_back(c.get());
    for (size_t k = 0; k < listeners_.size(); ++k) {
        Component* c = listeners_[k].get();
        GameObject* subject = about.get();
        if (!subject) return;
        if (c && c->isActiveAndEnabled()) c->OnParticleCollision(*subject);
        if (!self) return;
    }
}

}  // namespace sq
