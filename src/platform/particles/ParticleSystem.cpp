/*
 * Controls the playback of a particle effect, registers it with ParticleWorld while enabled, keeps
 * its settings in range and reports its live particles. Play, Stop and Clear pass through
 * ForEachSystem to PlaySelf, StopSelf and ClearSelf, which change the playback flags, the pool and
 * the cycle state that Step also works on. Sanitize has to run before a step or an emission uses
 * the settings, since it also matches burstCycles_ to the bursts and sorts the over-lifetime keys.
 * GetParticles works out size and colour on reading, so the pool keeps the start values.
 */
#include "platform/particles/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/Format.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/particles/ParticleWorld.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

// The unnamed pointer carries no data; its type selects the overload for this enum.
void ReflectEnum(EnumReflector& r, ParticleSystem::SimulationSpace*)
{
    r.Value("Local", ParticleSystem::SimulationSpace::Local);
    r.Value("World", ParticleSystem::SimulationSpace::World);
}

void ReflectEnum(EnumReflector& r, ParticleSystem::ShapeType*)
{
    r.Value("Cone", ParticleSystem::ShapeType::Cone);
    r.Value("Sphere", ParticleSystem::ShapeType::Sphere);
    r.Value("Box", ParticleSystem::ShapeType::Box);
}

void ReflectEnum(EnumReflector& r, ParticleSystem::StopBehavior*)
{
    r.Value("StopEmitting", ParticleSystem::StopBehavior::StopEmitting);
    r.Value("StopEmittingAndClear", ParticleSystem::StopBehavior::StopEmittingAndClear);
}

void ParticleSystem::MainModule::Reflect(Reflector& r)
{
    r.Field("duration", &MainModule::duration);
    r.Field("looping", &MainModule::looping);
    r.Field("playOnAwake", &MainModule::playOnAwake);
    r.Field("startLifetime", &MainModule::startLifetime);
    r.Field("startSpeed", &MainModule::startSpeed);
    r.Field("startSize", &MainModule::startSize);
    r.Field("startColor", &MainModule::startColor);
    r.Field("gravityModifier", &MainModule::gravityModifier);
    r.Field("simulationSpace", &MainModule::simulationSpace);
    r.Field("maxParticles", &MainModule::maxParticles);
    r.Field("simulationSpeed", &MainModule::simulationSpeed);
}

void ParticleSystem::Burst::Reflect(Reflector& r)
{
    r.Field("time", &Burst::time);
    r.Field("count", &Burst::count);
    r.Field("cycles", &Burst::cycles);
    r.Field("interval", &Burst::interval);
}

void ParticleSystem::EmissionModule::Reflect(Reflector& r)
{
    r.Field("enabled", &EmissionModule::enabled);
    r.Field("rateOverTime", &EmissionModule::rateOverTime);
    r.Field("bursts", &EmissionModule::bursts);
}

void ParticleSystem::ShapeModule::Reflect(Reflector& r)
{
    r.Field("enabled", &ShapeModule::enabled);
    r.Field("shapeType", &ShapeModule::shapeType);
    r.Field("angle", &ShapeModule::angle);
    r.Field("radius", &ShapeModule::radius);
    r.Field("boxSize", &ShapeModule::boxSize);
}

void ParticleSystem::ColorOverLifetimeModule::Reflect(Reflector& r)
{
    r.Field("enabled", &ColorOverLifetimeModule::enabled);
    r.Field("color", &ColorOverLifetimeModule::color);
}

void ParticleSystem::SizeOverLifetimeModule::Reflect(Reflector& r)
{
    r.Field("enabled", &SizeOverLifetimeModule::enabled);
    r.Field("size", &SizeOverLifetimeModule::size);
}

void ParticleSystem::CollisionModule::Reflect(Reflector& r)
{
    r.Field("enabled", &CollisionModule::enabled);
    r.Field("collidesWith", &CollisionModule::collidesWith);
    r.Field("bounce", &CollisionModule::bounce);
    r.Field("lifetimeLoss", &CollisionModule::lifetimeLoss);
    r.Field("radiusScale", &CollisionModule::radiusScale);
    r.Field("minKillSpeed", &CollisionModule::minKillSpeed);
    r.Field("sendCollisionMessages", &CollisionModule::sendCollisionMessages);
}

void ParticleSystem::Reflect(Reflector& r)
{
    r.Field("main", &ParticleSystem::main);
    r.Field("emission", &ParticleSystem::emission);
    r.Field("shape", &ParticleSystem::shape);
    r.Field("colorOverLifetime", &ParticleSystem::colorOverLifetime);
    r.Field("sizeOverLifetime", &ParticleSystem::sizeOverLifetime);
    r.Field("collision", &ParticleSystem::collision);
    using Action = void (ParticleSystem::*)();
    // Play, Stop and Clear are overloaded, so the cast picks the form without arguments; Emit has
    // one form and needs none.
    r.Operation("Play", static_cast<Action>(&ParticleSystem::Play));
    r.Operation("Stop", static_cast<Action>(&ParticleSystem::Stop));
    r.Operation("Clear", static_cast<Action>(&ParticleSystem::Clear));
    r.Operation("Emit", &ParticleSystem::Emit);
    r.Operation("isPlaying", &ParticleSystem::isPlaying);
    r.Operation("isEmitting", &ParticleSystem::isEmitting);
    r.Operation("isStopped", &ParticleSystem::isStopped);
    r.Operation("particleCount", &ParticleSystem::particleCount);
    r.Operation("time", &ParticleSystem::time);
}

// ---------------------------------------------------------------------------
// Playback

template <class Fn>
void ParticleSystem::ForEachSystem(bool withChildren, Fn fn)
{
    // A detached system has no game object to search from, so it acts on itself alone even when
    // children are asked for.
    if (!withChildren || !attached()) {
        fn(*this);
        return;
    }
    // Inactive children too: a child switched on later should not replay
    // what its parent stopped or cleared.
    for (ParticleSystem* s : gameObject().GetComponentsInChildren<ParticleSystem>(true))
        fn(*s);
}

void ParticleSystem::Play()
{
    Play(true);
}

void ParticleSystem::Play(bool withChildren)
{
    ForEachSystem(withChildren, [](ParticleSystem& s) { s.PlaySelf(); });
}

void ParticleSystem::Stop()
{
    // Particles already in the air live out their time; the two-argument form can clear them as
    // well.
    Stop(true, StopBehavior::StopEmitting);
}

void ParticleSystem::Stop(bool withChildren, StopBehavior behavior)
{
    ForEachSystem(withChildren, [behavior](ParticleSystem& s) { s.StopSelf(behavior); });
}

void ParticleSystem::Clear()
{
    Clear(true);
}

void ParticleSystem::Clear(bool withChildren)
{
    ForEachSystem(withChildren, [](ParticleSystem& s) { s.ClearSelf(); });
}

void ParticleSystem::PlaySelf()
{
    // Play on a system that is still emitting leaves its cycle running, so repeated calls do not
    // fire the bursts again. After a stop, a finished cycle or a Clear it starts over at time 0.
    if (!emitting_ || rewindOnPlay_) Rewind();
    rewindOnPlay_ = false;
    emitting_ = playing_ = true;
}

void ParticleSystem::StopSelf(StopBehavior behavior)
{
    emitting_ = false;
    if (behavior == StopBehavior::StopEmittingAndClear) pool_.Clear();
    // With particles still alive playing_ stays true, and Step drops it once the last one has
    // expired.
    if (pool_.count() == 0) playing_ = false;
}

void ParticleSystem::ClearSelf()
{
    pool_.Clear();
    // The confetti idiom, Clear then Play, must replay the effect from its
    // first burst even while the cycle is still running.
    rewindOnPlay_ = true;
    // A system that is still emitting goes on playing with an empty pool, since new particles are
    // due.
    if (!emitting_) playing_ = false;
}

void ParticleSystem::Rewind()
{
    // Resets the clock, the fraction of a particle owed and the burst counts together; a stale
    // count would keep a burst from firing in the new cycle. Live particles stay.
    time_ = 0;
    emitCarry_ = 0;
    std::fill(burstCycles_.begin(), burstCycles_.end(), 0);
}

void ParticleSystem::Emit(int32_t count)
{
    if (count <= 0) return;
    Sanitize();
    // The pool starts with capacity 0 and is otherwise sized in Step, so an Emit before the first
    // step would find no room without this.
    if (pool_.capacity() != main.maxParticles) pool_.SetCapacity(main.maxParticles);
    // EmitNow stops when the pool is full: with 90 of 100 slots taken, Emit(30) adds 10. The cycle
    // clock and the playback flags do not change.
    EmitNow(count, CurrentPose());
}

// ---------------------------------------------------------------------------
// Lifecycle

void ParticleSystem::OnEnable()
{
    ParticleWorld::Get().Add(*this);
    // Records that ParticleWorld holds a reference to this system, which OnDisable or the
    // destructor has to take back.
    registered_ = true;
    if (main.playOnAwake) PlaySelf();
}

void ParticleSystem::OnDisable()
{
    if (!registered_) return;
    // Cleared here so that the destructor does not remove the system a second time.
    registered_ = false;
    ParticleWorld::Get().Remove(*this);
}

ParticleSystem::~ParticleSystem()
{
    // Normally OnDisable has run; this covers an engine torn down around us.
    if (!registered_) return;
    // Looks the world up through the engine and accepts that either may be gone, in which case
    // there is no list left to leave.
    if (Engine* e = Engine::currentOrNull()) {
        if (Subsystem* s = e->subsystem(SubsystemSlot::Particles))
            static_cast<ParticleWorld*>(s)->Remove(*this);
    }
}

// ---------------------------------------------------------------------------
// Settings

namespace {

constexpr int32_t kMaxParticlesLimit = 1'000'000;

}  // namespace

// Brings settings into the ranges the simulation counts on, at the start of each Step and each
// Emit with a positive count. The corrected value is written back, so a bad setting is warned
// about once and not on every frame, until something sets it out of range again.
void ParticleSystem::Sanitize()
{
    auto where = [this] {
        return std::string("ParticleSystem") +
               (attached() ? " on '" + gameObject().name + "'" : std::string());
    };
    // NaN fails both comparisons and lands on `lo`.
    auto clamp = [&](float& value, float lo, float hi, const char* name) {
        if (value >= lo && value <= hi) return;
        const float fixed = value > hi ? hi : lo;
        Debug::LogWarning(where() + ": " + name + " " + Str(value) + " is out of range [" + Str(lo) + ", " +
                              Str(hi) + "]; using " + Str(fixed),
                          this);
        value = fixed;
    };
    auto clampInt = [&](int32_t& value, int32_t lo, int32_t hi, const char* name) {
        if (value >= lo && value <= hi) return;
        const int32_t fixed = value > hi ? hi : lo;
        Debug::LogWarning(where() + ": " + name + " " + Str(value) + " is out of range [" + Str(lo) + ", " +
                              Str(hi) + "]; using " + Str(fixed),
                          this);
        value = fixed;
    };
    constexpr float kBig = 1e6f;
    // The floor keeps a looping cycle from having no length: AdvanceEmission uses up the step one
    // duration at a time, and a duration of 0 would use up nothing.
    clamp(main.duration, 0.05f, kBig, "main.duration");
    clamp(main.startLifetime, 0, kBig, "main.startLifetime");
    clamp(main.startSpeed, -kBig, kBig, "main.startSpeed");
    clamp(main.startSize, 0, kBig, "main.startSize");
    clamp(main.gravityModifier, -kBig, kBig, "main.gravityModifier");
    // This value becomes the pool's capacity, and every particle takes one float in each channel,
    // so the limit also bounds the memory. 0 is allowed and gives a system that emits nothing.
    clampInt(main.maxParticles, 0, kMaxParticlesLimit, "main.maxParticles");
    clamp(main.simulationSpeed, 0, 100, "main.simulationSpeed");
    clamp(emission.rateOverTime, 0, kBig, "emission.rateOverTime");
    for (Burst& b : emission.bursts) {
        clamp(b.time, 0, kBig, "emission.bursts.time");
        clampInt(b.count, 0, kMaxParticlesLimit, "emission.bursts.count");
        // 0 cycles means the burst repeats until the duration ends; a positive number stops it
        // after that many firings.
        clampInt(b.cycles, 0, INT32_MAX, "emission.bursts.cycles");
        // A floor on the interval keeps endless cycles finite within a step.
        clamp(b.interval, 0.01f, kBig, "emission.bursts.interval");
    }
    // AdvanceEmission indexes both lists with the same k, so their sizes have to match. Counts of
    // bursts that stay are kept and added ones start at 0, so a burst added during a cycle can
    // still fire in it.
    if (burstCycles_.size() != emission.bursts.size()) burstCycles_.resize(emission.bursts.size(), 0);
    clamp(shape.angle, 0, 90, "shape.angle");
    clamp(shape.radius, 0, kBig, "shape.radius");
    clamp(shape.boxSize.x, 0, kBig, "shape.boxSize.x");
    clamp(shape.boxSize.y, 0, kBig, "shape.boxSize.y");
    clamp(shape.boxSize.z, 0, kBig, "shape.boxSize.z");
    // At 0 a hit removes the speed into the surface, at 1 it is fully reversed: a particle
    // arriving at 4 m/s with bounce 0.5 leaves at 2 m/s along the normal.
    clamp(collision.bounce, 0, 1, "collision.bounce");
    // A hit multiplies the lifetime by 1 minus this, so 0.25 turns 4 s into 3 s and 1 ends the
    // particle at once. Above 1 the factor would be negative.
    clamp(collision.lifetimeLoss, 0, 1, "collision.lifetimeLoss");
    clamp(collision.radiusScale, 0, kBig, "collision.radiusScale");
    clamp(collision.minKillSpeed, 0, kBig, "collision.minKillSpeed");
    // Evaluate takes the first key later than t and would pick the wrong pair from unsorted keys.
    // Keys already in order cost one pass and no warning.
    if (colorOverLifetime.color.SortKeys())
        Debug::LogWarning(where() + ": colorOverLifetime keys were out of time order; sorted", this);
    if (sizeOverLifetime.size.SortKeys())
        Debug::LogWarning(where() + ": sizeOverLifetime keys were out of time order; sorted", this);
}

// ---------------------------------------------------------------------------
// Reading particles

ParticleSystem::Pose ParticleSystem::CurrentPose() const
{
    Pose p;
    if (attached()) {
        p.origin = transform().position();
        p.rotation = transform().rotation();
        p.scale = transform().lossyScale();
    } else {
        // A detached system emits with no turn and no scaling.
        p.rotation = Quaternion::identity();
        p.scale = Vector3::one();
    }
    // Worked out once per pose, since a step in local space needs it for gravity and again for
    // each collision.
    p.inverseRotation = Quaternion::Inverse(p.rotation);
    return p;
}

int ParticleSystem::GetParticles(std::span<Particle> out) const
{
    // The span's size is capped before the cast, because a size above INT32_MAX would not fit an
    // int. A span shorter than the live count gets the first particles, and the return value tells
    // how many entries were written.
    const int n = std::min(pool_.count(), static_cast<int>(std::min<size_t>(out.size(), INT32_MAX)));
    if (n == 0) return 0;
    const bool local = main.simulationSpace == SimulationSpace::Local;
    const Pose pose = CurrentPose();
    using C = ParticlePool;
    for (int i = 0; i < n; ++i) {
        Particle& p = out[static_cast<size_t>(i)];
        const Vector3 position{pool_[C::PositionX][i], pool_[C::PositionY][i], pool_[C::PositionZ][i]};
        const Vector3 velocity{pool_[C::VelocityX][i], pool_[C::VelocityY][i], pool_[C::VelocityZ][i]};
        // Local particles are stored relative to the system, so they follow its present pose.
        // Scale is left out here because EmitNow has already applied it to the start position;
        // applying it again would double its effect.
        p.position = local ? pose.origin + pose.rotation * position : position;
        p.velocity = local ? pose.rotation * velocity : velocity;
        p.age = pool_[C::Age][i];
        p.lifetime = pool_[C::Lifetime][i];
        // Age 1.5 of lifetime 2 gives 0.75. A lifetime of 0 counts as the end of life, which
        // avoids dividing by zero.
        const float t = p.lifetime > 0 ? Mathf::Clamp01(p.age / p.lifetime) : 1.0f;
        // The curve scales the start size and the result is not stored, so reading twice does not
        // shrink a particle twice: start size 0.2 with a curve value of 0.5 shows 0.1 each time.
        p.size = pool_[C::Size][i] * (sizeOverLifetime.enabled ? sizeOverLifetime.size.Evaluate(t) : 1.0f);
        const Color start{pool_[C::ColorR][i], pool_[C::ColorG][i], pool_[C::ColorB][i], pool_[C::ColorA][i]};
        p.color = colorOverLifetime.enabled ? start * colorOverLifetime.color.Evaluate(t) : start;
    }
    return n;
}

}  // namespace sq
