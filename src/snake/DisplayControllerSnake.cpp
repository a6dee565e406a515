/*
 * Plays the menu snake's fire display as one coroutine: animation trigger, charge and sound, a
 * wait, then a fireball until the cast time is over. A missing reference skips its own step, but
 * the waits still run.
 */
#include "snake/DisplayControllerSnake.h"

namespace sq {

void DisplayControllerSnake::SpecialAttack()
{
    StartCoroutine(Display());
}

Coroutine DisplayControllerSnake::Display()
{
    static const int32_t cast = Animator::StringToHash("SpecialAttack");
    if (animator) animator->SetTrigger(cast);
    Transform* point = specialAttackPoint.get();
    if (point && fireChargeParticle) {
        GameObject& charge = Instantiate(*fireChargeParticle, point->position(), point->rotation(), point);
        charge.SetActive(true);
        Destroy(charge, startAfterTime);
    }
    if (audioSource && fireCharge) audioSource->PlayOneShot(fireCharge.get(), 0.4f);
    // With the defaults the fireball appears after 0.85 seconds, 0.15 before the charge is
    // removed, and stays for 1 second.
    co_await WaitForSeconds{startAfterTime - 0.15f};

    Ref<GameObject> fireball;
    // The point is fetched again because it may have been destroyed during the wait.
    point = specialAttackPoint.get();
    if (point && fireParticle) {
        GameObject& copy = Instantiate(*fireParticle, point->position(), point->rotation(), point);
        copy.SetActive(true);
        fireball = &copy;
    }
    co_await WaitForSeconds{specialAttackAnimTime - startAfterTime};
    // The fireball hangs under the point and may already be gone with it, hence the check.
    if (fireball) Destroy(*fireball);
}

void DisplayControllerSnake::Reflect(Reflector& r)
{
    r.Field("animator", &DisplayControllerSnake::animator);
    r.Field("fireParticle", &DisplayControllerSnake::fireParticle);
    r.Field("fireChargeParticle", &DisplayControllerSnake::fireChargeParticle);
    r.Field("specialAttackPoint", &DisplayControllerSnake::specialAttackPoint);
    r.Field("startAfterTime", &DisplayControllerSnake::startAfterTime);
    r.Field("specialAttackAnimTime", &DisplayControllerSnake::specialAttackAnimTime);
    r.Field("audioSource", &DisplayControllerSnake::audioSource);
    r.Field("fireCharge", &DisplayControllerSnake::fireCharge);
    r.Operation("SpecialAttack", &DisplayControllerSnake::SpecialAttack);
}

}  // namespace sq
