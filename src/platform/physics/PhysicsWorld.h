#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Subsystem.h"
#include "platform/core/Vector3.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

namespace sq {

class CharacterController;
class CharacterJoint;
class Collider;
class PhysicsSettings;

// The first thing a character controller's capsule met along a sweep.
struct ControllerSweepHit {
    Vector3 point;
    Vector3 normal;      // unit, facing the capsule
    float distance = 0;  // along the sweep from its start
    Collider* collider = nullptr;
};

// The engine's physics: every enabled collider, body, controller and joint,
// simulated with Bullet in the Physics slot of the frame. Each fixed step
// takes static and kinematic poses from their transforms, advances the
// simulation by exactly one step of that length, writes dynamic bodies back
// to their transforms, then tells objects of trigger overlaps and new
// contacts. One thread, no randomness: the same inputs give the same run.
// Components reach it through Get(); game code through Physics and the
// components themselves.
class PhysicsWorld final : public Subsystem {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    // The current engine's world, made and installed on first use.
    static PhysicsWorld& Get();
    // The current engine's world if it has one.
    static PhysicsWorld* Find();

    void FixedStep(float dt) override;
    // Exits held back during a teardown or deactivation go out here.
    void AfterTeardown() override;
    void LateFrame(float unscaledDt) override;

    const PhysicsSettings& settings() const;
    void SetGravity(Vector3 g);
    void SetQueriesHitTriggers(bool value);
    void SetLayersCollide(int a, int b, bool collide);

    bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask,
                 QueryTriggerInteraction triggers, RaycastHit* hit);
    std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                                       int32_t layerMask, QueryTriggerInteraction triggers);
    std::vector<Collider*> OverlapSphere(Vector3 center, float radius, int32_t layerMask,
                                         QueryTriggerInteraction triggers);
    // Brings every moved collider and body up to date for queries now.
    void SyncTransforms();
    // Bodies the simulation steps now. A kinematic body without a collider
    // and without a joint to a simulated body (an animated ragdoll bone) has
    // no effect on anything and is left out until that changes.
    int SimulatedBodyCount();

    // Components join in OnEnable and leave in OnDisable.
    void Add(Collider& collider);
    void Remove(Collider& collider);
    void Add(Rigidbody& body);
    void Remove(Rigidbody& body);
    void Add(CharacterJoint& joint);
    void Remove(CharacterJoint& joint);

    Rigidbody* AttachedBody(const Collider& collider);

    // Rigidbody state; the body must have joined.
    Vector3 BodyVelocity(const Rigidbody& body, bool angular);
    void SetBodyVelocity(const Rigidbody& body, Vector3 value, bool angular);
    Vector3 BodyCenterOfMass(const Rigidbody& body);
    void ApplyForce(const Rigidbody& body, Vector3 value, const Vector3* worldPoint, ForceMode mode,
                    bool torque);
    bool BodySleeping(const Rigidbody& body);
    void SetBodySleeping(const Rigidbody& body, bool sleep);

    // Character controller moves. Prepare brings the world and the
    // controller's capsule up to date; false if the controller has not joined.
    bool PrepareController(const CharacterController& controller);
    // Sweeps the capsule from centre `from` by `delta` against every solid
    // collider the controller's layer collides with, except its own object's
    // and its children's; surfaces it moves away from are passed through.
    bool SweepController(const CharacterController& controller, Vector3 from, Vector3 delta,
                         ControllerSweepHit& hit);
    // How far to move the capsule, centred at `at`, to leave the solids it
    // overlaps: bodies and other controllers, and static scenery if asked.
    Vector3 ControllerOverlapPush(const CharacterController& controller, Vector3 at, bool scenery);
    // Puts the capsule's centre at `center` and its object's transform with it.
    void PlaceController(CharacterController& controller, Vector3 center);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sq
