#pragma once

#include "platform/animation/Animator.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Coroutine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

// A menu snake that shows off its fire: the cast animation, the charge with
// its sound, then a fireball held at the mouth; no target, no damage.
class DisplayControllerSnake : public Component {
public:
    Ref<Animator> animator;
    Ref<GameObject> fireParticle;
    Ref<GameObject> fireChargeParticle;
    Ref<Transform> specialAttackPoint;
    float startAfterTime = 1;        // seconds
    float specialAttackAnimTime = 2; // seconds
    Ref<AudioSource> audioSource;
    Ref<AudioClip> fireCharge;

    static void Reflect(Reflector& r);

    // Starts one display sequence; a second call runs beside the first.
    void SpecialAttack();

private:
    Coroutine Display();
};

}  // namespace sq
