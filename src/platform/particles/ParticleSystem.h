#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Ref.h"
#include "platform/core/Vector3.h"
#include "platform/particles/Particle.h"
#include "platform/particles/ParticleCurve.h"
#include "platform/particles/ParticleGradient.h"
#include "platform/particles/ParticlePool.h"

namespace sq {

class EffectsRandom;

class EnumReflector;
class GameObject;
class Reflector;

// Emits, moves and retires particles from its object, once per frame after
// timed sequences and before LateUpdate, on game time (time scale 0 freezes
// it). Settings are grouped in modules as scene files write them
// ("main", "emission", "shape", ...); each may be changed at any time and
// takes effect from the next step, except that particles already alive keep
// the start values they were given.
//
// A system plays from Play until its emission has ended (Stop, or the end of
// a non-looping duration) and its last particle has died. Particles move by
// their velocity and gravity whether or not the system is emitting; a
// disabled system stands still. Randomness comes from the effects' own
// stream (EffectsRandom), seeded from the engine's seed: a run with the same
// seed is the same run, and effects never move the game's Random.
//
// With collision on, each particle casts a ray along its movement of the step
// (plus its radius) against the physics world; a hit costs it a share of its
// lifetime and bounces it off the surface, and, with sendCollisionMessages,
// calls OnParticleCollision once per collider hit in the step (however many
// of its particles hit it) on the enabled components
// of this system's object (with the object hit) and of the hit collider's
// object (with this system's object), after the step.
class ParticleSystem final : public Component {
public:
    // Where live particles are kept: in the object's frame (position and
    // rotation, not scale), so they move with it, or in the world, so they
    // stay where they were emitted.
    enum class SimulationSpace : int32_t { Local, World };
    // Where particles start and which way they fly (object's frame, before its
    // scale): a cone opening along +Z from a disc, from inside a sphere
    // outward, or from inside a box along +Z.
    enum class ShapeType : int32_t { Cone, Sphere, Box };
    enum class StopBehavior : int32_t { StopEmitting, StopEmittingAndClear };

    struct MainModule {
        float duration = 5;  // seconds of one emission cycle (at least 0.05)
        bool looping = true;
        bool playOnAwake = true;  // plays whenever the component is enabled
        float startLifetime = 5;  // s
        float startSpeed = 5;     // m/s along the shape's direction
        float startSize = 1;      // diameter (m)
        Color startColor = Color::white();
        float gravityModifier = 0;  // multiple of the physics world's gravity
        SimulationSpace simulationSpace = SimulationSpace::Local;
        int32_t maxParticles = 1000;  // the pool's size; emission beyond it is dropped
        float simulationSpeed = 1;    // multiplies the step's game time

        static void Reflect(Reflector& r);
    };

    // `count` particles at `time` seconds into each cycle, repeated `cycles`
    // times (0: for as long as the cycle lasts) every `interval` seconds.
    struct Burst {
        float time = 0;
        int32_t count = 30;
        int32_t cycles = 1;
        float interval = 0.01f;  // s, at least 0.01

        static void Reflect(Reflector& r);
    };

    struct EmissionModule {
        bool enabled = true;
        float rateOverTime = 10;  // particles per second while emitting
        std::vector<Burst> bursts;

        static void Reflect(Reflector& r);
    };

    struct ShapeModule {
        bool enabled = true;  // off: every particle starts at the origin flying along +Z
        ShapeType shapeType = ShapeType::Cone;
        float angle = 25;                  // cone: degrees from +Z at the rim of the disc, 0..90
        float radius = 1;                  // cone: the disc's; sphere: the ball's (m)
        Vector3 boxSize = Vector3::one();  // box: edge lengths (m)

        static void Reflect(Reflector& r);
    };

    // Multiplies the start colour by the gradient at the particle's share of its life.
    struct ColorOverLifetimeModule {
        bool enabled = false;
        ParticleGradient color;

        static void Reflect(Reflector& r);
    };

    // Multiplies the start size by the curve at the particle's share of its life.
    struct SizeOverLifetimeModule {
        bool enabled = false;
        ParticleCurve size;

        static void Reflect(Reflector& r);
    };

    struct CollisionModule {
        bool enabled = false;
        int32_t collidesWith = -1;  // layer mask, bit n for layer n; triggers are passed through
        float bounce = 1;           // share of the speed into the surface kept, reversed, 0..1
        float lifetimeLoss = 0;     // share of its lifetime a particle loses per hit, 0..1 (1: dies)
        float radiusScale = 1;      // collision radius as a share of half the start size
        float minKillSpeed = 0;     // m/s; slower than this after a hit, the particle dies
        bool sendCollisionMessages = false;

        static void Reflect(Reflector& r);
    };

    MainModule main;
    EmissionModule emission;
    ShapeModule shape;
    ColorOverLifetimeModule colorOverLifetime;
    SizeOverLifetimeModule sizeOverLifetime;
    CollisionModule collision;

    // Starts emitting. A system that has stopped emitting (Stop, or the end
    // of a non-looping duration), or was cleared since it last started,
    // starts again from time 0 with every burst to come; one still emitting
    // carries on. With children (the default) the systems on every object
    // below this one do the same.
    void Play();
    void Play(bool withChildren);
    // Stops emitting; live particles finish their lives unless cleared too.
    void Stop();
    void Stop(bool withChildren, StopBehavior behavior = StopBehavior::StopEmitting);
    // Removes every live particle; the next Play starts again from time 0.
    void Clear();
    void Clear(bool withChildren);
    // Emits `count` particles now from the shape, playing or not.
    void Emit(int32_t count);

    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return emitting_; }
    bool isStopped() const { return !playing_; }
    int32_t particleCount() const { return pool_.count(); }
    // Seconds into the current emission cycle.
    float time() const { return time_; }

    // Copies up to out.size() live particles (world space, current colour and
    // size) into `out`; returns how many.
    int GetParticles(std::span<Particle> out) const;

    static void Reflect(Reflector& r);

    void OnEnable() override;
    void OnDisable() override;
    ~ParticleSystem() override;

private:
    friend class ParticleWorld;

    // The object's frame as emission and local simulation see it this step.
    struct Pose {
        Vector3 origin;
        Quaternion rotation;
        Quaternion inverseRotation;
        Vector3 scale;
    };

    template <class Fn>
    void ForEachSystem(bool withChildren, Fn fn);
    void PlaySelf();
    void StopSelf(StopBehavior behavior);
    void ClearSelf();
    void Rewind();

    // One step of `dt` seconds of game time (ParticleWorld).
    void Step(float dt);
    // Brings out-of-range settings back into range, saying so once per value.
    void Sanitize();
    Pose CurrentPose() const;
    void Integrate(float dt, Vector3 gravity);
    void IntegrateColliding(float dt, Vector3 gravity, const Pose& pose);
    void AdvanceEmission(float dt, const Pose& pose);
    void EmitNow(int64_t count, const Pose& pose);
    void SampleShape(EffectsRandom& random, Vector3& position, Vector3& direction) const;
    void SendCollisionMessages();
    void Tell(GameObject& to, const Ref<GameObject>& about, const Ref<ParticleSystem>& self);

    ParticlePool pool_;
    std::vector<int32_t> burstCycles_;  // cycles of each burst fired in the current emission cycle
    float time_ = 0;
    float emitCarry_ = 0;  // the fraction of a particle rate emission owes
    bool playing_ = false;
    bool emitting_ = false;
    bool rewindOnPlay_ = false;
    bool registered_ = false;
    bool warnedNoPhysics_ = false;
    std::vector<Ref<GameObject>> hits_;         // objects hit this step, one per collider hit
    std::vector<const Component*> hitColliders_;  // the colliders behind hits_, to report each once
    std::vector<Ref<Component>> listeners_;  // components being told of a hit
};

void ReflectEnum(EnumReflector& r, ParticleSystem::SimulationSpace*);
void ReflectEnum(EnumReflector& r, ParticleSystem::ShapeType*);
void ReflectEnum(EnumReflector& r, ParticleSystem::StopBehavior*);

}  // namespace sq
