/*
 * Drives one animal from patrol to death. Update first lets CheckPlayer measure the snake and
 * perhaps override currentState, then acts on that state, counts towards the next random one and
 * hands magnitude and the dead flag to the animator. Attacks and the death sequence run as
 * coroutines beside Update and meet it through currentState, isAttacking and isDead_. SetUp runs
 * once, on the first enable, and its checks must pass before the per-frame code uses the agent,
 * the health bar and the patrol points without null tests.
 */
#include "enemies/AnimalAI.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "enemies/BoneMeshes.h"
#include "enemies/Ragdoll.h"
#include "gameplay/GameManager.h"
#include "gameplay/QuestManager.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/cameras/Camera.h"
#include "platform/core/Debug.h"
#include "platform/core/Format.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Image.h"
#include "platform/ui/MinimapMarker.h"
#include "snake/SnakeController.h"

namespace sq {

namespace {

// rad/s about the body's length given at death: enough to tip the widest
// species over its feet, not so much that it rolls on over its back.
constexpr float kDeathRoll = 5.0f;

}  // namespace

void AnimalAI::Awake()
{
    BoneMeshes::Merge(transform());
    if (!ragdoll) {
        Debug::Log(Cat("Animal ", gameObject().name, " has no ragdoll component"), this);
        // DeadPlay then waits deadAnimTime for the death animation instead of the short ragdoll
        // delay.
        useRagdoll = false;
    }
}

void AnimalAI::OnEnable()
{
    // A second SetUp would clear isDead_ and send the animal back to its first patrol point, so
    // enabling it again must not repeat it.
    if (setUp_) return;
    setUp_ = true;
    SetUp();
}

void AnimalAI::SetUp()
{
    GameObject* snake = GameObject::FindWithTag("Player");
    if (snake) {
        player = &snake->transform();
        snakeControllerComponent = snake->GetComponent<SnakeController>();
    } else {
        Debug::Log("No Player Found", this);
        // The rest of SetUp still runs, because setUp_ is already true and a later enable will not
        // fill in the fields.
        setEnabled(false);
    }

    navMeshAgent = GetComponent<NavMeshAgent>();
    index = 0;

    animator = GetComponent<Animator>();
    if (animatorParameters.size() >= 4) {
        enemyAnimatorParameters.magnitude = Animator::StringToHash(animatorParameters[0]);
        enemyAnimatorParameters.hit = Animator::StringToHash(animatorParameters[1]);
        enemyAnimatorParameters.dead = Animator::StringToHash(animatorParameters[2]);
        enemyAnimatorParameters.attack = Animator::StringToHash(animatorParameters[3]);
    }

    // The fill is the Image on the bar's first child; a bar without children keeps the
    // healthBarFill it already had.
    if (healthBar && healthBar->transform().childCount() > 0)
        healthBarFill = healthBar->transform().GetChild(0).gameObject().GetComponent<Image>();

    isDead_ = false;
    // Comes after the lookups above because it tests their results.
    standStill_ = !CheckPreconditions();
    if (standStill_) {
        if (navMeshAgent) navMeshAgent->isStopped = true;
        return;
    }
    if (navMeshAgent) navMeshAgent->SetDestination(movingPoints[0]->position());
    currentInRangeTime = 0;
}

// What the level's content must supply. A gap is logged once, naming the animal
// and the field, and the animal holds still rather than failing every frame.
bool AnimalAI::CheckPreconditions()
{
    auto missing = [this](const char* what) {
        Debug::LogError(Cat("Animal ", gameObject().name, ": ", what, "; it stands still"), this);
        return false;
    };
    if (movingPoints.empty() || !movingPoints[0]) return missing("movingPoints has no patrol point");
    // Moving picks points at random and dereferences them unchecked, so one gap anywhere in the
    // list disqualifies the animal.
    for (const Ref<Transform>& point : movingPoints) {
        if (!point) return missing("movingPoints names a missing patrol point");
    }
    if (!healthBar) return missing("healthBar is not set");
    if (!healthBarFill) return missing("healthBar has no child with an Image");
    if (animatorParameters.size() < 4) return missing("animatorParameters needs four names");
    if (!navMeshAgent) return missing("there is no NavMeshAgent on the animal");
    return true;
}

void AnimalAI::Update()
{
    if (isDead_) {
        // From the killing blow on the animal only waits for its death sequence;
        // the dead flag still reaches the animator for the death animation.
        UpdateAnimator();
        return;
    }
    if (standStill_) return;

    // Runs before the switch so that a chase or a stop decided here takes effect in the same
    // frame.
    CheckPlayer();

    switch (currentState) {
        case State::Processing:
            magnitude = 0;
            // An animal that bites keeps turning towards a snake in sight; otherwise the current
            // animation plays out before a new state is drawn.
            if (playerInRange && attackPlayer) {
                FacePlayer();
            } else if (!AnimationPlaying()) {
                RandomState();
            }
            break;
        case State::Walk:
            magnitude = 0.5f;
            SetAgentSpeed(walkSpeed);
            Moving();
            break;
        case State::Run:
            magnitude = 1;
            SetAgentSpeed(runSpeed);
            Moving();
            break;
        case State::Idle:
            magnitude = 0;
            // Halts the agent through its speed alone, leaving isStopped and the destination as
            // they are for the next walk.
            SetAgentSpeed(0);
            break;
        case State::Attacking:
            magnitude = 0;
            FacePlayer();
            break;
        default:
            Debug::Log(Cat("No Such State: ", currentState), this);
            break;
    }

    currentStateTime += Time::deltaTime;
    // The time also counts while the snake is in range, so a new state may be drawn in the first
    // frame after it leaves. With the default randomStateTimer of 0, the first frame without the
    // snake in range draws one at once.
    if (currentStateTime >= randomStateTimer && !isDead_ && !isAttacking && !playerInRange) {
        Debug::Log("Changing state randomly", this);
        currentStateTime = 0;
        RandomState();
    }

    UpdateAnimator();
}

void AnimalAI::CheckPlayer()
{
    // A snake removed from the level counts as out of sight, like a dead one.
    Transform* snake = player_.Get(player);
    const bool snakeGone = !snake;
    // With the snake gone the last distance is kept; the test below checks snakeGone first, so the
    // stale value decides nothing.
    if (!snakeGone) distanceToPlayer = snake->position() - transform().position();
    const float d = distanceToPlayer.magnitude();
    SnakeController* controller = snake_.Get(snakeControllerComponent);
    const bool snakeDead = controller && controller->dead();
    NavMeshAgent* agent = agent_.Get(navMeshAgent);

    if (snakeGone || d > visionRadius || snakeDead) {
        // An agent still moving finishes its way first. Once at rest it is sent back to its patrol
        // point, and isStopped is lifted in case it had halted to bite.
        if (agent->velocity().magnitude() == 0) {
            Debug::Log("Stopped, Moving to Old patrol point", this);
            agent->isStopped = false;
            agent->SetDestination(movingPoints[static_cast<size_t>(index)]->position());
            currentInRangeTime = 0;
        }
        playerInRange = false;
        BarObject()->SetActive(false);
        return;
    }

    playerInRange = true;
    GameObject* bar = BarObject();
    bar->SetActive(true);
    // The bar counts 100 as full whatever the animal started with.
    healthBarFill->setFillAmount(health / 100);
    if (Camera* camera = Camera::main()) {
        Transform& barTransform = bar->transform();
        barTransform.LookAt(camera->transform().position());
        // Keeps only the turn about the vertical axis, so the bar stays upright when the camera
        // looks down on it.
        barTransform.setEulerAngles({0, barTransform.eulerAngles().y, 0});
    }

    if (attackPlayer && d <= attackRange) {
        // Written every frame in attack range, so it soon replaces the Attacking set by
        // AttackBehaviour; in both states the animal stands and faces the snake.
        currentState = State::Processing;
        agent->isStopped = true;
        agent->setVelocity(Vector3::zero());
        currentInRangeTime += Time::deltaTime;
        // An attack does not reset the time, so while the snake stays in range the next attack
        // starts as soon as isAttacking clears.
        if (currentInRangeTime >= playerInRangeForSeconds) Attack();
    } else if (followPlayer) {
        currentInRangeTime = 0;
        agent->isStopped = false;
        agent->SetDestination(snake->position());
        currentState = State::Run;
    }
}

// Looks the object up again only when the refresh count of bar_ differs from the one remembered;
// an image that is gone gives a null object.
GameObject* AnimalAI::BarObject()
{
    Image* image = bar_.Get(healthBar);
    if (bar_.refreshes() != barLookups_) {
        barLookups_ = bar_.refreshes();
        barObject_ = image ? &image->gameObject() : nullptr;
    }
    return barObject_;
}

void AnimalAI::Moving()
{
    NavMeshAgent* agent = agent_.Get(navMeshAgent);
    const Vector3 point = point_.Get(movingPoints[static_cast<size_t>(index)])->position();
    // A point set a little above or below the mesh is never within the
    // stopping distance of an agent that rests on the mesh beside it: one that
    // has come to rest at the end of its path to this point (its goal is the
    // point's spot on the mesh, not the snake it chased) has reached the point
    // as well, or the walk would stop there for good.
    auto restsUnder = [&] {
        if (agent->velocity() != Vector3::zero() || !agent->hasPath()) return false;
        const Vector3 goal = agent->destination();
        // Height is left out and squares are compared. With a stopping distance of 0.5 and a point
        // 0.8 above the mesh, the plain distance never gets below 0.5, but a goal off by 0.1 and
        // 0.2 gives 0.05 < 0.25 and counts as reached.
        const float dx = goal.x - point.x, dz = goal.z - point.z;
        const float reach = agent->stoppingDistance;
        return dx * dx + dz * dz < reach * reach && agent->remainingDistance() <= reach;
    };
    const bool there = Vector3::Distance(transform().position(), point) < agent->stoppingDistance || restsUnder();
    if (there) {
        // The draw can return the current point, and with a single patrol point it always does.
        index = Random::Range(0, static_cast<int>(movingPoints.size()));
        const Vector3 next = movingPoints[static_cast<size_t>(index)]->position();
        agent->SetDestination(next);
        Debug::Log(Cat("Moving to next point: ", next), this);
    }
}

void AnimalAI::Attack()
{
    // CheckPlayer calls this every frame once the waiting time is over; the flag keeps a second
    // attack from starting beside the first.
    if (isAttacking) return;
    isAttacking = true;
    StartCoroutine(AttackBehaviour());
}

// With the default times the animation is triggered at 0 s, the blow lands at 0.4 s, and after
// another 0.55 s the sequence ends at 0.95 s. isAttacking must be cleared on each way out, or
// Attack would never start another.
Coroutine AnimalAI::AttackBehaviour()
{
    currentState = State::Attacking;
    navMeshAgent->speed = 1;
    if (animator) animator->SetTrigger(enemyAnimatorParameters.attack);
    // Half the width of the damage range: 10 damage at 20 percent gives 2, so a blow deals between
    // 8 and 12.
    const float spread = damageForPlayer * damageRandomness / 100;
    co_await WaitForSeconds{attackAfter};

    // Killed while winding up: the blow never lands.
    if (isDead_) {
        isAttacking = false;
        co_return;
    }
    if (snakeControllerComponent)
        snakeControllerComponent->getDamage(Random::Range(damageForPlayer - spread, damageForPlayer + spread));
    Debug::Log("Attacking Player", this);
    co_await WaitForSeconds{attackTime - attackAfter - 0.05f};

    if (!isDead_) magnitude = 1;
    isAttacking = false;
}

void AnimalAI::getDamage(float damage)
{
    if (isDead_) return;
    // With the snake out of range, Update now waits for the current animation to end before it
    // draws a new state.
    currentState = State::Processing;
    health -= damage;
    // Health of exactly 0 is already death. From 15, a hit of 10 leaves 5 and triggers the hit
    // animation; the next one leaves -5 and kills.
    if (health > 0) {
        if (animator) animator->SetTrigger(enemyAnimatorParameters.hit);
        return;
    }

    currentState = State::Dead;
    Debug::Log("Dead", this);
    // Set before the kill and the coins are reported: a further hit returns at the top, so neither
    // is counted twice.
    isDead_ = true;
    magnitude = 0;
    StartCoroutine(DeadPlay());
    if (QuestManager* quest = QuestManager::instance.get()) {
        quest->RegisterKill(transform().GetInstanceID());
    } else {
        Debug::Log("QuestManager Not Present in Scene", this);
    }
    // The integer Range leaves out its upper bound, as the index draws in this class rely on, so a
    // kill pays 20 to 49 coins.
    const int coins = Random::Range(20, 50);
    if (GameManager* director = GameManager::instance.get()) {
        director->UpdateCoins(coins);
    } else {
        Debug::LogError(Cat("Animal ", gameObject().name, ": no GameManager in the scene, its ", coins,
                            " coins are not paid"),
                        this);
    }
}

// Waits for the ragdoll delay or the death animation, then shuts the animal down. Update keeps
// sending the dead flag to the animator meanwhile, until the component disables itself at the end.
Coroutine AnimalAI::DeadPlay()
{
    if (useRagdoll) {
        PlayDeathSound();
        co_await WaitForSeconds{0.12f};
    } else {
        co_await WaitForSeconds{deadAnimTime};
    }

    if (navMeshAgent) navMeshAgent->setVelocity(Vector3::zero());
    // The animator and the agent go off before the ragdoll starts, since they would otherwise keep
    // writing the pose and position that physics now moves.
    DeactivateComponents(true, true, true);
    if (useRagdoll && ragdoll) {
        ragdoll->ActivateRagDoll(true, true);
        if (Rigidbody* center = ragdoll->center.get()) {
            const Vector3 snakeForward = player ? player->forward() : Vector3::zero();
            center->AddForce((snakeForward + Vector3::up()) * ragdollForce, ForceMode::Impulse);
            // Pushed straight, a four-legged body buckles onto its belly; a roll
            // about its length lays it on its flank: to the side the snake's push
            // leans, or, pushed along its length, to the side the body leans.
            const Transform& body = center->transform();
            // A horizontal unit vector across the body: for an animal facing (0,0,1), up cross
            // forward is (1,0,0).
            const Vector3 across = Vector3::Cross(Vector3::up(), body.forward()).normalized();
            const float push = Vector3::Dot(snakeForward, across);
            const float lean = Vector3::Dot(body.up(), across);
            // The push decides only when more than 0.3 of it points sideways. A push of 0.1 with a
            // lean of -0.2 falls to the lean and gives -1; a value of exactly 0 gives 1.
            const float side = (std::fabs(push) > 0.3f ? push : lean) < 0 ? -1.0f : 1.0f;
            // The minus sign tips the back towards the chosen side: facing +z with side 1, a spin
            // of -5 about z carries the top of the body towards +x. VelocityChange ignores mass,
            // so heavy and light species get the same spin.
            center->AddTorque(body.forward() * (-side * kDeathRoll), ForceMode::VelocityChange);
        }
        Debug::Log(Cat(gameObject().name, " Ragdoll Die"), this);
    }

    if (MinimapMarker* marker = GetComponent<MinimapMarker>()) {
        marker->Invoke("Refresh", 0.4f);
    } else {
        Debug::LogError(Cat("Animal ", gameObject().name, ": no MinimapMarker to refresh"), this);
    }
    // Stops Update for good measure of the dead animal: nothing more is sent to the animator, and
    // setUp_ keeps a later enable from resetting isDead_.
    setEnabled(false);
    co_await NextFrame{};
}

// A false flag switches its part on rather than leaving it alone; parts that are not set are
// skipped.
void AnimalAI::DeactivateComponents(bool animatorOff, bool navmeshAgentOff, bool healthBarOff)
{
    if (animator) animator->setEnabled(!animatorOff);
    if (navMeshAgent) navMeshAgent->setEnabled(!navmeshAgentOff);
    if (healthBar) healthBar->gameObject().SetActive(!healthBarOff);
}

bool AnimalAI::AnimationPlaying() const
{
    // normalizedTime reaches 1 after one full pass, so a looping animation counts as finished from
    // its second pass on. Without an animator the answer is false and Update need not wait.
    return animator && animator->GetCurrentAnimatorStateInfo(0).normalizedTime < 1;
}

void AnimalAI::UpdateAnimator()
{
    Animator* a = animator_.Get(animator);
    if (!a) return;
    a->SetFloat(enemyAnimatorParameters.magnitude, magnitude);
    a->SetBool(enemyAnimatorParameters.dead, isDead_);
}

void AnimalAI::SetAgentSpeed(float value)
{
    // Written only when it changes: the agent's line stays clean for the
    // thousand animals whose speed is the same frame after frame.
    NavMeshAgent* agent = agent_.Get(navMeshAgent);
    // Comparing the bits makes the test exact: 0 and -0 count as different, and an unchanged NaN
    // is not written again.
    if (std::bit_cast<uint32_t>(agent->speed) != std::bit_cast<uint32_t>(value)) agent->speed = value;
}

void AnimalAI::RandomState()
{
    // The upper bound is left out, so the draw is 1 or 2. Renumbering State changes which states
    // an animal can wander into.
    currentState = static_cast<State>(Random::Range(1, 3));
    // Only the length is drawn here; the timer branch in Update resets currentStateTime itself,
    // while a draw from Processing lets the count run on.
    randomStateTimer = Random::Range(5.0f, 20.0f);
}

void AnimalAI::FacePlayer()
{
    if (player) transform().LookAt(player->position());
}

// Stays silent when the animal has no source or the sound has no clip, so the callers below need
// no checks of their own.
void AnimalAI::PlayOnce(const Sound& sound)
{
    if (audioSource && sound.clip) audioSource->PlayOneShot(sound.clip.get(), sound.volume);
}

void AnimalAI::PlayDeathSound() { PlayOnce(die); }
void AnimalAI::PlayGetHitSound() { PlayOnce(getHit); }
void AnimalAI::PlayAnimalSound() { PlayOnce(animalSound); }
void AnimalAI::PlayAttackSound() { PlayOnce(attack); }

void AnimalAI::PlayFootStepSound()
{
    if (!audioSource || footSteps.empty()) return;
    // Cuts off whatever the source is still playing, so footsteps do not pile up on one another.
    audioSource->Stop();
    PlayOnce(footSteps[static_cast<size_t>(Random::Range(0, static_cast<int>(footSteps.size())))]);
}

// Registers the public state and operations; the CachedRef members stay out because they merely
// follow the public references.
void AnimalAI::Reflect(Reflector& r)
{
    r.Field("player", &AnimalAI::player);
    r.Field("currentState", &AnimalAI::currentState);
    r.Field("health", &AnimalAI::health);
    r.Field("walkSpeed", &AnimalAI::walkSpeed);
    r.Field("runSpeed", &AnimalAI::runSpeed);
    r.Field("ragdollForce", &AnimalAI::ragdollForce);
    r.Field("useRagdoll", &AnimalAI::useRagdoll);
    r.Field("attackPlayer", &AnimalAI::attackPlayer);
    r.Field("followPlayer", &AnimalAI::followPlayer);
    // Exposed through its getter and without a setter, since only SetUp and getDamage may change
    // isDead_.
    r.ReadOnly("isDead", &AnimalAI::isDead);
    r.Field("healthBarFill", &AnimalAI::healthBarFill);
    r.Field("animator", &AnimalAI::animator);
    r.Field("animatorParameters", &AnimalAI::animatorParameters);
    r.Field("deadAnimTime", &AnimalAI::deadAnimTime);
    r.Field("attackRange", &AnimalAI::attackRange);
    r.Field("attackAfter", &AnimalAI::attackAfter);
    r.Field("attackTime", &AnimalAI::attackTime);
    r.Field("playerInRangeForSeconds", &AnimalAI::playerInRangeForSeconds);
    r.Field("damageForPlayer", &AnimalAI::damageForPlayer);
    r.Field("damageRandomness", &AnimalAI::damageRandomness);
    r.Field("navMeshAgent", &AnimalAI::navMeshAgent);
    r.Field("healthBar", &AnimalAI::healthBar);
    r.Field("ragdoll", &AnimalAI::ragdoll);
    r.Field("movingPoints", &AnimalAI::movingPoints);
    r.Field("visionRadius", &AnimalAI::visionRadius);
    r.Field("randomStateTimer", &AnimalAI::randomStateTimer);
    r.Field("audioSource", &AnimalAI::audioSource);
    r.Field("animalSound", &AnimalAI::animalSound);
    r.Field("footSteps", &AnimalAI::footSteps);
    r.Field("getHit", &AnimalAI::getHit);
    r.Field("attack", &AnimalAI::attack);
    r.Field("die", &AnimalAI::die);
    r.Field("currentStateTime", &AnimalAI::currentStateTime);
    r.Field("magnitude", &AnimalAI::magnitude);
    r.Field("currentInRangeTime", &AnimalAI::currentInRangeTime);
    r.Field("index", &AnimalAI::index);
    r.Field("isAttacking", &AnimalAI::isAttacking);
    r.Field("playerInRange", &AnimalAI::playerInRange);
    r.Field("snakeControllerComponent", &AnimalAI::snakeControllerComponent);
    r.Field("enemyAnimatorParameters", &AnimalAI::enemyAnimatorParameters);
    r.Field("distanceToPlayer", &AnimalAI::distanceToPlayer);
    r.Operation("isDead", &AnimalAI::isDead);
    r.Operation("getDistanceToPlayer", &AnimalAI::getDistanceToPlayer);
    r.Operation("getDamage", &AnimalAI::getDamage);
    r.Operation("PlayDeathSound", &AnimalAI::PlayDeathSound);
    r.Operation("PlayGetHitSound", &AnimalAI::PlayGetHitSound);
    r.Operation("PlayAnimalSound", &AnimalAI::PlayAnimalSound);
    r.Operation("PlayFootStepSound", &AnimalAI::PlayFootStepSound);
    r.Operation("PlayAttackSound", &AnimalAI::PlayAttackSound);
    r.Operation("DeactivateComponents", &AnimalAI::DeactivateComponents);
    r.Operation("AnimationPlaying", &AnimalAI::AnimationPlaying);
}

}  // namespace sq
