/*
 * Each hit shows the bar, lowers its fill and starts a coroutine that hides it again.
 */
#include "enemies/FloatingHealthBars.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Image.h"

namespace sq {

void FloatingHealthBars::OnEnable()
{
    if (setUp_) return;
    setUp_ = true;
    // Overwrites values set in the scene, but on the first enabling only: a later one keeps the
    // damage taken.
    Health = 100;
    maxhealth = 100;
    if (FloatingHealths) FloatingHealths->SetActive(false);
}

void FloatingHealthBars::HitDamage(int32_t hit)
{
    if (FloatingHealths) FloatingHealths->SetActive(true);
    Health -= hit;
    // A bar set up with no full health would divide by zero: it shows empty.
    const float fill = maxhealth > 0 ? static_cast<float>(Health) / static_cast<float>(maxhealth) : 0.0f;
    if (HealthImage) HealthImage->setFillAmount(fill);
    // Timers are not cancelled: with hits at 0 s and 1.5 s the bar hides at 2 s, and the second
    // timer runs out at 3.5 s.
    StartCoroutine(Healthoff());
}

Coroutine FloatingHealthBars::Healthoff()
{
    co_await WaitForSeconds{2};
    if (FloatingHealths) FloatingHealths->SetActive(false);
}

void FloatingHealthBars::Reflect(Reflector& r)
{
    r.Field("Health", &FloatingHealthBars::Health);
    r.Field("maxhealth", &FloatingHealthBars::maxhealth);
    r.Field("HealthImage", &FloatingHealthBars::HealthImage);
    r.Field("FloatingHealths", &FloatingHealthBars::FloatingHealths);
    r.Operation("HitDamage", &FloatingHealthBars::HitDamage);
}

}  // namespace sq
