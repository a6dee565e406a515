/*
 * Runs the player's snake. Each frame reads touch or mouse and keyboard into shared fields,
 * recharges the special attack, then moves the snake or, while a special attack holds it, only
 * turns it to its target, and updates the animator last. Bites and special attacks are coroutines
 * that outlive the frame; boolean flags keep them, the frame loop and the damage code out of each
 * other's way. Damage drains the shield first and health after it, and death stops movement and
 * new attacks until a revival resets the state.
 */
#include "snake/SnakeController.h"

#include <cmath>

#include "effects/ParticleManager.h"
#include "effects/SoundManager.h"
#include "gameplay/GameManager.h"
#include "gameplay/QuestManager.h"
#include "platform/cameras/Camera.h"
#include "platform/core/Debug.h"
#include "platform/core/Format.h"
#include "platform/core/GameObject.h"
#include "platform/core/Mathf.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ControllerColliderHit.h"
#include "platform/physics/Rigidbody.h"
#include "snake/AnimalLink.h"

namespace sq {

namespace {
constexpr float kMoveScale = 2.3f;  // world units per second at speed factor 1
constexpr int kLeftMouse = 0;
constexpr int kRightMouse = 1;
}  // namespace

void SnakeController::Awake()
{
    // The strings must match the parameter names in the animator's controller; the rest of the
    // code uses the hashes.
    params.inputVertical = Animator::StringToHash("vertical");
    params.inputHorizontal = Animator::StringToHash("horizontal");
    params.inputMagnitude = Animator::StringToHash("magnitude");
    params.inputIsSprinting = Animator::StringToHash("run");
    params.inputSpecialAttack = Animator::StringToHash("SpecialAttack");
    params.hit = Animator::StringToHash("Hit");
    params.dead = Animator::StringToHash("Dead");

    specialAttack = true;
    stoppedBySpecialAttack = false;
    // Has to come before CheckReferences, which reports the image looked up here. The child count
    // is tested first because the button may have no children.
    if (specialAttackBtn && specialAttackBtn->transform().childCount() > 0) {
        specialAttackImage = specialAttackBtn->transform().GetChild(0).gameObject().GetComponent<Image>();
    }
    specialAttackTimeCounter = 0;
    CheckReferences();
    Invoke("HissSound", 5);
}

// Only logs what is unset and changes nothing, so each later use of these references keeps its own
// null test. A missing joystick matters only under touch input.
void SnakeController::CheckReferences()
{
    const auto missing = [this](const char* field) {
        Debug::LogError(Cat("SnakeController on ", gameObject().path(), ": '", field,
                            "' is not set; the snake goes on without it"),
                        this);
    };
    if (!joystick && inputBy == InputDevice::Touch) missing("joystick");
    if (!characterController) missing("characterController");
    if (!animator) missing("animator");
    if (!specialAttackPoint) missing("specialAttackPoint");
    if (!specialAttackImage) missing("specialAttackBtn (an image on its first child)");
    if (!healthBarFill) missing("healthBarFill");
    if (!shieldBarFill) missing("shieldBarFill");
    if (!audioSource) missing("audioSource");
    if (audioClips.size() < 2) missing("audioClips (two entries: hiss, attack)");
    if (volume.size() < 2) missing("volume (two entries: hiss, attack)");
}

AudioClip* SnakeController::ClipAt(size_t index) const
{
    return index < audioClips.size() ? audioClips[index].get() : nullptr;
}

// A missing entry gives volume 0, so a clip without a matching volume plays silently rather than
// reading past the end.
float SnakeController::VolumeAt(size_t index) const
{
    return index < volume.size() ? volume[index] : 0.0f;
}

void SnakeController::Start()
{
    // Without a main camera camPivot keeps its earlier value, and if that is null Move takes the
    // input as world directions.
    if (Camera* cam = Camera::main()) camPivot = &cam->transform();
    if (healthBarFill) healthBarFill->setFillAmount(1);
    if (shieldBarFill) shieldBarFill->setFillAmount(1);
    readyForAttack = true;
}

void SnakeController::Update()
{
    const float dt = Time::deltaTime;
    if (inputBy == InputDevice::Touch) {
        ReadTouch();
    } else {
        ReadMouseKeyboard();
    }
    RefillSpecialAttack(dt);
    // Input is read before this point so that Move works on this frame's values. A held snake with
    // no target neither moves nor turns.
    if (!stoppedBySpecialAttack) {
        Move(dt);
    } else if (targetEnemy) {
        transform().LookAt(targetEnemy->position(), Vector3::up());
    }
    UpdateAnimator(dt);
}

void SnakeController::ReadTouch()
{
    horizontal = joystick ? joystick->Horizontal() : 0.0f;
    vertical = joystick ? joystick->Vertical() : 0.0f;
    input = {horizontal, vertical};
    // Sprinting gives 1.5 even with the stick at rest; Move sets it back to 0 when there is no
    // input at all.
    magnitude = isSprinting ? 1.5f : Mathf::Clamp01(input.magnitude());
}

void SnakeController::ReadMouseKeyboard()
{
    horizontal = Input::GetAxis("Horizontal");
    vertical = Input::GetAxis("Vertical");
    input = {horizontal, vertical};
    magnitude = isSprinting ? Mathf::Clamp(input.magnitude() + 0.5f, 0.0f, 1.5f) : Mathf::Clamp01(input.magnitude());
    // Toggled after magnitude is worked out, so the animation value changes one frame after the
    // key press, while Move uses the new speed at once.
    if (Input::GetKeyDown(KeyCode::LeftShift)) isSprinting = !isSprinting;
    if (Input::GetMouseButtonDown(kLeftMouse)) Attack(nullptr);
    if (Input::GetMouseButtonDown(kRightMouse)) SpecialAttack();
}

// Eases an angle toward a target in the manner of a critically damped spring, the short way round.
// The caller keeps `velocity` between frames, and the result may lie outside 0 to 360.
float SnakeController::SmoothTurn(float current, float target, float& velocity, float smoothTime, float dt)
{
    float d = target - current;
    // Brings the difference into 0 to 360, then into -180 to 180. From 350 to 10 it is -340, which
    // becomes 20, so the goal is 370 and the snake turns 20 degrees instead of 340 back.
    d -= std::floor(d / 360.0f) * 360.0f;
    if (d > 180.0f) d -= 360.0f;
    const float goal = current + d;

    // The floor keeps the division below finite when the smoothing time is zero.
    const float t = Mathf::Max(smoothTime, 0.0001f);
    const float omega = 2.0f / t;
    const float x = omega * dt;
    // Approximates exp(-x) by a polynomial. With a smoothing time of 0.1 and dt 0.02, omega is 20,
    // x is 0.4 and e about 0.67; starting at rest from 350 with goal 370, c is -20, k is -8, and
    // the result is about 351.2.
    const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float c = current - goal;
    const float k = (velocity + omega * c) * dt;
    velocity = (velocity - omega * k) * e;
    float result = goal + (c + k) * e;
    // True when the step has passed the goal from either side, or when it started on it. Snapping
    // there and dropping the velocity stops the heading from swinging back and forth.
    if ((goal - current > 0.0f) == (result > goal)) {
        result = goal;
        velocity = 0;
    }
    return result;
}

void SnakeController::Move(float dt)
{
    direction = {horizontal, 0, vertical};
    const float length = direction.magnitude();
    // Clears what sprinting added to magnitude, so a snake standing still with sprint on does not
    // play its run.
    if (length == 0.0f) magnitude = 0;
    // Input shorter than 0.1 counts as stick drift and neither turns nor moves the snake.
    if (length < 0.1f || dead_) return;

    Transform& self = transform();
    const Camera* cam = Camera::main();
    const float cameraYaw = cam ? cam->transform().eulerAngles().y : 0.0f;
    // atan2 takes x before z so that 0 degrees is forward: input straight right (1, 0, 0) gives
    // 90, and the camera's yaw then makes it relative to the view.
    turningAngle = std::atan2(direction.x, direction.z) * 57.29578f + cameraYaw;
    const Vector3 euler = self.eulerAngles();
    smoothTurningAngle = SmoothTurn(euler.y, turningAngle, turnVelocity, turnTime, dt);
    self.setEulerAngles({euler.x, smoothTurningAngle, euler.z});

    Vector3 m = camPivot ? camPivot->rotation() * direction : direction;
    // The camera's pitch would otherwise drive the snake into the ground or off it; vertical
    // motion comes only from the downward term below.
    m.y = 0;
    const float s = isSprinting ? runningSpeed : walkSpeed;
    const float step = s * dt * kMoveScale;
    if (characterController) {
        characterController->Move({m.x * step, -(gravity * dt * downForce) * step, m.z * step});
    }

    if (!isAttacking) {
        // Tilts the body to the ground last touched. Right crossed with the surface normal gives a
        // forward that lies along the slope, and easing by 4 * dt, a fifth of the way at dt 0.05,
        // hides sudden changes between surfaces. A bite in progress leaves the tilt alone.
        const Vector3 f = Vector3::Cross(self.right(), normal);
        const Quaternion target = Quaternion::LookRotation(f, normal);
        self.setRotation(Quaternion::Slerp(self.rotation(), target, Mathf::Clamp01(4 * dt)));
    }
}

float SnakeController::currentSpeed() const
{
    if (!characterController) return 0;
    Vector3 v = characterController->velocity();
    // Drops the vertical part, so falling or being pulled down does not count as speed.
    v.y = 0;
    return v.magnitude();
}

void SnakeController::UpdateAnimator(float dt)
{
    // Parameters keep their last values during a special attack. A snake killed in the middle of
    // one therefore gets its Dead flag only once the hold ends.
    if (stoppedBySpecialAttack || !animator) return;
    animator->SetFloat(params.inputVertical, vertical);
    animator->SetFloat(params.inputHorizontal, horizontal);
    animator->SetFloat(params.inputMagnitude, magnitude, animationSmooth, dt);
    animator->SetBool(params.inputIsSprinting, isSprinting);
    animator->SetBool(params.dead, dead_);
}

void SnakeController::OnControllerColliderHit(ControllerColliderHit& hit)
{
    if (hit.collider) {
        Rigidbody* body = hit.collider->attachedRigidbody();
        if (body && hit.collider->gameObject().CompareTag("Broken")) {
            // The push is levelled so that loose objects slide away from the snake instead of
            // being lifted or pressed down.
            Vector3 p = hit.gameObject->transform().position() - transform().position();
            p.y = 0;
            body->AddForceAtPosition(p.normalized() * force, transform().position(), ForceMode::Impulse);
        }
    }
    // Stored for every contact, pushed or not, because Move tilts the snake to it.
    normal = hit.normal;
}

void SnakeController::ToggleSprint()
{
    isSprinting = !isSprinting;
}

void SnakeController::RevivePlayer()
{
    specialAttack = true;
    readyForAttack = true;
    stoppedBySpecialAttack = false;
    dead_ = false;
    if (healthBarFill) healthBarFill->setFillAmount(1);
    if (shieldBarFill) shieldBarFill->setFillAmount(1);
    playerHealth = 100;
    shield = 100;
    if (animator) animator->Rebind();
    // Death cancelled the repeating hiss, so it is started again here. Calling this on a living
    // snake would add a second chain of hisses to the running one.
    Invoke("HissSound", 3);
}

void SnakeController::HissSound()
{
    AudioClip* hiss = ClipAt(0);
    if (audioSource && hiss) audioSource->PlayOneShot(hiss, VolumeAt(0));
    // Schedules itself again even when no clip could be played; the chain ends only through
    // CancelInvoke.
    Invoke("HissSound", static_cast<float>(Random::Range(4, 15)));
}

void SnakeController::FaceHorizontally(Vector3 point)
{
    point.y = transform().position().y;
    transform().LookAt(point, Vector3::up());
}

// ---- combat ----

void SnakeController::Attack(GameObject* targetObject)
{
    Debug::Log("Attack");
    if (isAttacking) return;
    if (dead_ || !readyForAttack) {
        Debug::Log("Some Error in playerAttack()", this);
        return;
    }
    // Both flags are set before the coroutine starts, so a second request in the same frame is
    // turned away.
    isAttacking = true;
    readyForAttack = false;
    StartCoroutine(AttackSequence(Ref<GameObject>(targetObject)));
}

Coroutine SnakeController::AttackSequence(Ref<GameObject> targetObject)
{
    static const int32_t attackId = Animator::StringToHash("Attack_1");
    if (animator) animator->SetFloat(attackId, 1);
    co_await WaitForSeconds{attackAfter};

    doDamage = true;
    if (AudioClip* bite = ClipAt(1); audioSource && bite) audioSource->PlayOneShot(bite, VolumeAt(1));
    // Checked after the wait, not at the start. With no target the bite still animates and sounds,
    // but hurts nothing here.
    if (targetObject && targetObject->CompareTag("Enemy")) AnimalLink::Hurt(*targetObject, attackDamage);
    co_await WaitForSeconds{attackAnimLength - attackAnimTimeOffset - attackAfter};

    if (animator) animator->SetFloat(attackId, 0);
    // Ends before the delay does: the tilt and the hit reaction come back now, while
    // readyForAttack still blocks another bite.
    isAttacking = false;
    co_await WaitForSeconds{attackDelay};

    readyForAttack = true;
    doDamage = false;
}

void SnakeController::SpecialAttack()
{
    if (!specialAttack || dead_) {
        Debug::Log("PlayerDead Cant perform Special Attack");
        return;
    }
    // Clearing this also starts the recharge, which RefillSpecialAttack counts from the next time
    // it runs, not from the end of the attack.
    specialAttack = false;
    StartCoroutine(SpecialAttackSequence());
    Debug::Log("SpecialAttacking");
}

bool SnakeController::InFront(Vector3 self, Vector3 forward, Vector3 enemy)
{
    const Vector3 toSnake = self - enemy;
    // A zero vector has no angle: an enemy on the snake itself is not ahead.
    if (toSnake.sqrMagnitude() == 0.0f) return false;
    // The vector points from enemy to snake, so ahead means more than 90 degrees. Facing +z with
    // the enemy at (0, 0, 5) it is (0, 0, -5), 180 degrees, true; an enemy exactly to the side
    // gives 90, false.
    return Vector3::Angle(forward, toSnake) > 90.0f;
}

Transform* SnakeController::ChooseTarget() const
{
    QuestManager* quests = QuestManager::instance.get();
    if (!quests) return nullptr;
    const Vector3 self = transform().position();
    const Vector3 forward = transform().forward();
    Transform* candidate = nullptr;
    // Does not stop at the first match: the last listed enemy that is ahead and within range is
    // taken, so the list's order decides.
    for (const EnemyWithDistance& entry : quests->GetEnemiesWithDistances()) {
        if (!entry.enemy) continue;
        if (InFront(self, forward, entry.enemy->position()) && entry.distance < specialAttackRange) {
            candidate = entry.enemy.get();
        }
    }
    return candidate;
}

Coroutine SnakeController::SpecialAttackSequence()
{
    if (animator) animator->SetTrigger(params.inputSpecialAttack);
    targetEnemy = ChooseTarget();
    // From here Update turns the snake to the target instead of moving it, until the end of this
    // coroutine releases it.
    stoppedBySpecialAttack = true;
    co_await WaitForSeconds{0.1f};

    ParticleManager* particles = ParticleManager::instance.get();
    if (specialAttackType == SpecialAttackType::Icefall) {
        Vector3 p;
        if (targetEnemy) {
            // The ice starts 15 up and 3 in front of the animal, on the side it is facing; without
            // a target it falls 15 ahead of the snake.
            p = targetEnemy->position() + targetEnemy->forward() * 3.0f + Vector3{0, 15, 0};
        } else {
            p = transform().position() + transform().forward() * 15.0f + Vector3{0, 15, 0};
        }
        if (particles) particles->PlayAtPoint(ParticleEffect::Icefall, p, 3.0f);
        co_await WaitForSeconds{specialAttackAnimTime - startAfterTime};
    } else if (specialAttackType == SpecialAttackType::Fireball) {
        if (specialAttackPoint) {
            if (targetEnemy) specialAttackPoint->LookAt(targetEnemy->position());
            if (particles) particles->PlayAtPoint(ParticleEffect::Charge, *specialAttackPoint, startAfterTime, true);
            if (SoundManager* sound = SoundManager::instance.get()) {
                sound->PlaySFXAtPoint(SoundEffect::Fireball, specialAttackPoint->position(), 0.4f);
            }
        }
        co_await WaitForSeconds{startAfterTime - 0.15f};
        if (specialAttackPoint) {
            // Aimed again because the target may have moved during the charge. The launch comes at
            // startAfterTime - 0.05 in all, counting the first 0.1 wait, and the snake is released
            // at specialAttackAnimTime - 0.05.
            if (targetEnemy) specialAttackPoint->LookAt(targetEnemy->position() + Vector3{0, 1, 0});
            // Fetched anew, since the manager found before the wait may no longer be the current
            // one.
            if (ParticleManager* later = ParticleManager::instance.get()) {
                later->PlayAtPoint(ParticleEffect::Fireball, *specialAttackPoint);
            }
        }
        co_await WaitForSeconds{specialAttackAnimTime - startAfterTime};
    } else {
        co_await WaitForSeconds{specialAttackAnimTime - startAfterTime};
    }
    stoppedBySpecialAttack = false;
    targetEnemy = nullptr;
}

void SnakeController::RefillSpecialAttack(float dt)
{
    if (specialAttack) return;
    specialAttackTimeCounter += dt;
    // Fraction recharged, shown directly as the image's fill: 2.5 seconds of a 10 second refill
    // give 0.25.
    const float r = specialAttackTimeCounter / specialAttackRefillTime;
    if (specialAttackImage) specialAttackImage->setFillAmount(r);
    if (r >= 1) {
        specialAttackTimeCounter = 0;
        specialAttack = true;
        Debug::Log("SpecialAttackRefilled");
    }
}

void SnakeController::getDamage(float damage)
{
    Debug::Log(Cat("Took Damage: ", damage));
    if (shield > 0) {
        if (shieldBarFill) shieldBarFill->setFillAmount(shieldBarFill->fillAmount() - damage / shield);
        shield -= 1.5f * damage;
        // The bar and the shield fall at different rates, so the bar is emptied outright. From a
        // full bar and shield 100, damage 70 leaves the bar at 0.3 but the shield at -5. The
        // excess does not carry over to health.
        if (shield <= 0 && shieldBarFill) shieldBarFill->setFillAmount(0);
    } else {
        // A dead snake takes no more damage, which keeps GameOver from being started twice.
        if (playerHealth <= 0) {
            Debug::Log("Some Error in PlayerGetDamage()", this);
            return;
        }
        if (healthBarFill) healthBarFill->setFillAmount(healthBarFill->fillAmount() - damage / playerHealth);
        playerHealth -= damage;
        if (playerHealth <= 0) {
            Debug::Log("Snake died");
            dead_ = true;
            if (GameManager* director = GameManager::instance.get()) StartCoroutine(director->GameOver(3));
            CancelInvoke("HissSound");
            // Returns before the hit trigger, so the death is not mixed with a flinch.
            return;
        }
    }
    // A bite under way is not interrupted by the flinch.
    if (!isAttacking && animator) animator->SetTrigger(params.hit);
}

void SnakeController::Reflect(Reflector& r)
{
    r.Field("inputBy", &SnakeController::inputBy);
    r.Field("joystick", &SnakeController::joystick);
    r.Field("characterController", &SnakeController::characterController);
    r.Field("playerHealth", &SnakeController::playerHealth);
    r.Field("shield", &SnakeController::shield);
    r.Field("walkSpeed", &SnakeController::walkSpeed);
    r.Field("runningSpeed", &SnakeController::runningSpeed);
    r.Field("turnTime", &SnakeController::turnTime);
    r.Field("force", &SnakeController::force);
    r.Field("gravity", &SnakeController::gravity);
    r.Field("downForce", &SnakeController::downForce);
    r.Field("animator", &SnakeController::animator);
    r.Field("animationSmooth", &SnakeController::animationSmooth);
    r.Field("attackAnimLength", &SnakeController::attackAnimLength);
    r.Field("attackAnimTimeOffset", &SnakeController::attackAnimTimeOffset);
    r.Field("attackDamage", &SnakeController::attackDamage);
    r.Field("attackAfter", &SnakeController::attackAfter);
    r.Field("attackDelay", &SnakeController::attackDelay);
    r.Field("specialAttackType", &SnakeController::specialAttackType);
    r.Field("specialAttackPoint", &SnakeController::specialAttackPoint);
    r.Field("startAfterTime", &SnakeController::startAfterTime);
    r.Field("specialAttackRefillTime", &SnakeController::specialAttackRefillTime);
    r.Field("specialAttackAnimTime", &SnakeController::specialAttackAnimTime);
    r.Field("specialAttackRange", &SnakeController::specialAttackRange);
    r.Field("autoAttack", &SnakeController::autoAttack);
    r.Field("specialAttackBtn", &SnakeController::specialAttackBtn);
    r.Field("healthBarFill", &SnakeController::healthBarFill);
    r.Field("shieldBarFill", &SnakeController::shieldBarFill);
    r.Field("audioSource", &SnakeController::audioSource);
    r.Field("audioClips", &SnakeController::audioClips);
    r.Field("volume", &SnakeController::volume);
    // The fields from here to targetEnemy are written by the code as it runs. Values given
    // beforehand to some of them are replaced: specialAttack in Awake, for one, and readyForAttack
    // in Start.
    r.Field("camPivot", &SnakeController::camPivot);
    r.Field("direction", &SnakeController::direction);
    r.Field("isSprinting", &SnakeController::isSprinting);
    r.Field("dead", &SnakeController::dead_);
    r.Field("normal", &SnakeController::normal);
    r.Field("turnVelocity", &SnakeController::turnVelocity);
    r.Field("horizontal", &SnakeController::horizontal);
    r.Field("vertical", &SnakeController::vertical);
    r.Field("magnitude", &SnakeController::magnitude);
    r.Field("turningAngle", &SnakeController::turningAngle);
    r.Field("smoothTurningAngle", &SnakeController::smoothTurningAngle);
    r.Field("input", &SnakeController::input);
    r.Field("specialAttack", &SnakeController::specialAttack);
    r.Field("isAttacking", &SnakeController::isAttacking);
    r.Field("readyForAttack", &SnakeController::readyForAttack);
    r.Field("stoppedBySpecialAttack", &SnakeController::stoppedBySpecialAttack);
    r.Field("doDamage", &SnakeController::doDamage);
    r.Field("specialAttackImage", &SnakeController::specialAttackImage);
    r.Field("specialAttackTimeCounter", &SnakeController::specialAttackTimeCounter);
    r.Field("targetEnemy", &SnakeController::targetEnemy);
    r.Operation("Attack", &SnakeController::Attack);
    r.Operation("SpecialAttack", &SnakeController::SpecialAttack);
    r.Operation("ToggleSprint", &SnakeController::ToggleSprint);
    r.Operation("RevivePlayer", &SnakeController::RevivePlayer);
    r.Operation("getDamage", &SnakeController::getDamage);
    r.Operation("Attackfalse", &SnakeController::Attackfalse);
    r.Operation("HissSound", &SnakeController::HissSound);
    r.Operation("setAutoAttack", &SnakeController::setAutoAttack);
    r.Operation("setSpecialAttack", &SnakeController::setSpecialAttack);
    r.Operation("getAttackReadyState", &SnakeController::getAttackReadyState);
    r.Operation("getCurrentAttackingState", &SnakeController::getCurrentAttackingState);
}

}  // namespace sq
