#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "effects/Sound.h"
#include "enemies/CachedRef.h"
#include "enemies/EnemyAnimatorParameters.h"
#include "enemies/State.h"
#include "platform/core/Component.h"
#include "platform/core/Coroutine.h"
#include "platform/core/Ref.h"
#include "platform/core/Vector3.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

class Animator;
class AudioSource;
class GameObject;
class Image;
class NavMeshAgent;
class Ragdoll;
class SnakeController;
class Transform;

// An animal of a level: patrols its points, notices the snake within its
// vision radius, follows and bites it as its two switches say, takes the
// snake's damage and dies as a ragdoll or by its death animation, reporting
// the kill and paying the level's coins.
class AnimalAI : public Component {
public:
    Ref<Transform> player;
    State currentState = State::Processing;
    float health = 100;
    float walkSpeed = 1.5f;       // m/s
    float runSpeed = 4;           // m/s
    float ragdollForce = 2;       // N s of the death impulse along (snake forward + up)
    bool useRagdoll = true;
    bool attackPlayer = true;
    bool followPlayer = true;
    Ref<Image> healthBarFill;
    Ref<Animator> animator;
    std::vector<std::string> animatorParameters;  // magnitude float, hit trigger, dead bool, attack trigger
    float deadAnimTime = 1;                       // seconds
    float attackRange = 1.5f;                     // m
    float attackAfter = 0.4f;                     // seconds from the start of an attack to its blow
    float attackTime = 1;                         // seconds; one attack sequence lasts this less 0.05
    float playerInRangeForSeconds = 0.5f;         // seconds in attack range before the first attack
    float damageForPlayer = 10;
    float damageRandomness = 20;  // percent of damageForPlayer
    Ref<NavMeshAgent> navMeshAgent;
    Ref<Image> healthBar;
    Ref<Ragdoll> ragdoll;
    std::vector<Ref<Transform>> movingPoints;
    float visionRadius = 10;     // m
    float randomStateTimer = 0;  // seconds the current movement state lasts
    Ref<AudioSource> audioSource;
    Sound animalSound;
    std::vector<Sound> footSteps;
    Sound getHit;
    Sound attack;
    Sound die;
    float currentStateTime = 0;  // seconds counted towards randomStateTimer
    float magnitude = 0;         // 0 standing, 0.5 walking, 1 running
    float currentInRangeTime = 0;
    int32_t index = 0;  // current patrol point
    bool isAttacking = false;
    bool playerInRange = false;  // the living snake is within visionRadius
    Ref<SnakeController> snakeControllerComponent;
    EnemyAnimatorParameters enemyAnimatorParameters;
    Vector3 distanceToPlayer = Vector3::zero();  // snake minus animal, as of the last vision check

    static void Reflect(Reflector& r);

    void Awake() override;
    void OnEnable() override;
    void Update() override;

    // True from the killing blow on.
    bool isDead() const { return isDead_; }
    // Length of distanceToPlayer as of this animal's last frame (m).
    float getDistanceToPlayer() const { return distanceToPlayer.magnitude(); }
    // Applies the snake's damage at once; a dead animal ignores it.
    void getDamage(float damage);

    void PlayDeathSound();
    void PlayGetHitSound();
    void PlayAnimalSound();
    void PlayFootStepSound();
    void PlayAttackSound();

    void DeactivateComponents(bool animatorOff, bool navmeshAgentOff, bool healthBarOff);
    bool AnimationPlaying() const;

private:
    void SetUp();
    bool CheckPreconditions();
    void CheckPlayer();
    void Moving();
    void Attack();
    Coroutine AttackBehaviour();
    void UpdateAnimator();
    void RandomState();
    Coroutine DeadPlay();
    void FacePlayer();
    void SetAgentSpeed(float value);
    void PlayOnce(const Sound& sound);
    // The health bar's object, kept with the bar image it belongs to.
    GameObject* BarObject();

    // What the per-frame step follows, reached without a dependent load
    // through each handle; the public references above stay what counts.
    CachedRef<Transform> player_;
    CachedRef<SnakeController> snake_;
    CachedRef<NavMeshAgent> agent_;
    CachedRef<Animator> animator_;
    CachedRef<Image> bar_;
    CachedRef<Transform> point_;  // movingPoints[index]
    GameObject* barObject_ = nullptr;
    uint64_t barLookups_ = UINT64_MAX;  // bar_.refreshes() when barObject_ was found

    bool isDead_ = false;
    bool setUp_ = false;
    bool standStill_ = false;  // a precondition failed: logged once, the animal holds still
};

}  // namespace sq
