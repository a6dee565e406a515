#pragma once

#include <cstdint>
#include <vector>

#include "platform/animation/Animator.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Coroutine.h"
#include "platform/core/Ref.h"
#include "platform/core/Vector2.h"
#include "platform/core/Vector3.h"
#include "platform/physics/CharacterController.h"
#include "platform/reflect/TypeInfo.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Joystick.h"
#include "snake/SelectedSnake.h"
#include "snake/SpecialAttackType.h"

namespace sq {

class GameObject;
class Transform;

// The player's snake: input, turning and moving relative to the camera,
// ground alignment, the animator, attacks, the special attack, shield,
// health and death. The director configures the chosen one (input device,
// automatic attack, special-attack kind) before activating it and then
// drives it through SelectedSnake.
class SnakeController : public Component, public SelectedSnake {
public:
    // How the snake and the camera are steered; any value other than Touch
    // takes the mouse-and-keyboard path.
    enum class InputDevice : int32_t { Touch = 0, MouseKeyboard = 1 };

    friend void ReflectEnum(EnumReflector& r, InputDevice*)
    {
        r.Value("Touch", InputDevice::Touch);
        r.Value("MouseKeyboard", InputDevice::MouseKeyboard);
    }

    // Animator ids, hashed once from the parameter names.
    struct AnimatorParameters {
        int32_t inputVertical = 0;
        int32_t inputHorizontal = 0;
        int32_t inputMagnitude = 0;
        int32_t inputIsSprinting = 0;
        int32_t inputSpecialAttack = 0;
        int32_t hit = 0;
        int32_t dead = 0;
    };

    // Configuration (scene values).
    InputDevice inputBy = InputDevice::Touch;
    Ref<Joystick> joystick;
    Ref<CharacterController> characterController;
    float playerHealth = 100;
    float shield = 0;
    float walkSpeed = 1;
    float runningSpeed = 1.5f;
    float turnTime = 0.4f;  // seconds
    float force = 0;        // impulse on broken crate pieces
    float gravity = 9.81f;
    float downForce = 0;
    Ref<Animator> animator;
    float animationSmooth = 0;       // seconds of damping on "magnitude"
    float attackAnimLength = 0;      // seconds
    float attackAnimTimeOffset = 0;  // seconds cut from the end of the attack animation
    float attackDamage = 20;
    float attackAfter = 5;  // seconds from the start of an attack to its damage
    float attackDelay = 0;  // seconds of recovery after an attack
    SpecialAttackType specialAttackType = SpecialAttackType::Fireball;
    Ref<Transform> specialAttackPoint;
    float startAfterTime = 0;           // fireball charge, seconds
    float specialAttackRefillTime = 1;  // seconds
    float specialAttackAnimTime = 0;    // seconds
    float specialAttackRange = 30;      // world units
    bool autoAttack = false;
    Ref<Button> specialAttackBtn;
    Ref<Image> healthBarFill;
    Ref<Image> shieldBarFill;
    Ref<AudioSource> audioSource;
    std::vector<Ref<AudioClip>> audioClips;  // 0 the hiss, 1 the attack
    std::vector<float> volume;               // parallel to audioClips

    static void Reflect(Reflector& r);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnControllerColliderHit(ControllerColliderHit& hit) override;

    // SelectedSnake.
    void Attack(GameObject* targetObject) override;
    void SpecialAttack() override;
    void ToggleSprint() override;
    void RevivePlayer() override;

    // Shield first, then health; death at health 0 or less.
    void getDamage(float damage);
    void Attackfalse() { isAttacking = false; }
    void HissSound();

    void setAutoAttack(bool value) { autoAttack = value; }
    void setSpecialAttack(SpecialAttackType type) { specialAttackType = type; }
    bool dead() const { return dead_; }
    bool getAttackReadyState() const { return readyForAttack; }
    bool getCurrentAttackingState() const { return isAttacking; }
    bool getDamageWindow() const { return doDamage; }
    // Metres per second the mover achieved in its last move (0 standing).
    float currentSpeed() const;
    // The damage window of a manual attack closes after its one hit.
    void closeDamageWindow() { doDamage = false; }
    // Turns the snake level toward `point` (world up as up).
    void FaceHorizontally(Vector3 point);

    // One step of the turn smoothing (degrees, seconds): from `current` yaw
    // toward `target` yaw; `velocity` is the rate state in degrees per second.
    static float SmoothTurn(float current, float target, float& velocity, float smoothTime, float dt);
    // Whether `enemy` lies strictly ahead of the plane through `self` at right
    // angles to `forward`.
    static bool InFront(Vector3 self, Vector3 forward, Vector3 enemy);
    // The special attack's target among the living enemies, or null.
    Transform* ChooseTarget() const;

    const AnimatorParameters& animatorParameters() const { return params; }

private:
    void ReadTouch();
    void ReadMouseKeyboard();
    void RefillSpecialAttack(float dt);
    void Move(float dt);
    void UpdateAnimator(float dt);
    Coroutine AttackSequence(Ref<GameObject> targetObject);
    Coroutine SpecialAttackSequence();
    // Logs the missing references once, naming this object and the field.
    void CheckReferences();
    AudioClip* ClipAt(size_t index) const;
    float VolumeAt(size_t index) const;

    Ref<Transform> camPivot;
    Vector3 direction;
    bool isSprinting = false;
    bool dead_ = false;
    Vector3 normal;
    float turnVelocity = 0;
    float horizontal = 0;
    float vertical = 0;
    float magnitude = 0;
    float turningAngle = 0;
    float smoothTurningAngle = 0;
    Vector2 input;
    bool specialAttack = true;
    bool isAttacking = false;
    bool readyForAttack = false;
    bool stoppedBySpecialAttack = false;
    bool doDamage = false;
    Ref<Image> specialAttackImage;
    float specialAttackTimeCounter = 0;
    AnimatorParameters params;
    Ref<Transform> targetEnemy;
};

}  // namespace sq
