#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Vector3.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

class GameObject;
class ParticleSystem;
class Transform;

// The fireball's flight. Cast free, the effect flies from where it was
// spawned, turning after the living animal nearest its line of fire (the
// snake aims a metre above its target's feet, over a rabbit's back), and
// its flames, born where the ball is each step and flying with it, are what
// hit: the first hit (not on a fallen animal) clears them and bursts. Attached to a point (the
// menu's display), the ball stays where it is attached.
class FireballFlight : public Component {
public:
    float speed = 20;           // m/s along the ball's heading
    float turnRate = 240;       // most the heading turns toward the animal (degrees/s)
    float assistRadius = 1.5f;  // farthest an animal's middle may lie from the line of fire (m)
    float range = 45;           // m flown before the ball goes out
    Ref<ParticleSystem> flames;  // the ball: reports the hit
    Ref<ParticleSystem> tail;    // left behind on the way
    Ref<ParticleSystem> burst;   // played once where the ball hits
    Ref<GameObject> ball;        // the glowing ball itself, hidden once spent

    static void Reflect(Reflector& r);

    void Awake() override;
    void Update() override;
    void OnParticleCollision(GameObject& other) override;

    // The living animal whose middle lies nearest the line from `origin`
    // along `forward` (within the assist radius, in front, within range), or none.
    Transform* ChooseTarget(Vector3 origin, Vector3 forward) const;
    Transform* target() const { return target_.get(); }
    bool hasHit() const { return hit_; }

private:
    void GoOut();

    Ref<Transform> target_;
    float flown_ = 0;  // m
    bool hit_ = false;
    bool out_ = false;
};

}  // namespace sq
