/*
 * Spawns copies of particle templates looked up by effect. The PlayAtPoint overloads and
 * PlayEndConfetti go through TemplateFor, which logs a missing template, and then Spawn, which
 * copies and activates it. They differ in where the copy stands and whether it is destroyed after
 * a time.
 */
#include "effects/ParticleManager.h"

#include "platform/core/Debug.h"
#include "platform/core/Format.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Transform.h"
#include "platform/particles/ParticleSystem.h"

namespace sq {

void ParticleManager::Awake()
{
    // The latest manager to awake takes over, and OnDestroy clears the instance only if it is
    // still this one.
    instance = this;
}

void ParticleManager::OnDestroy()
{
    if (instance.get() == this) instance = nullptr;
}

GameObject* ParticleManager::getParticle(ParticleEffect effect) const
{
    // The first entry for an effect wins, even if its particle is null; a later duplicate is not
    // reached.
    for (const Particles& p : particles) {
        if (p.particleEffectFor == effect) return p.particle.get();
    }
    return nullptr;
}

GameObject* ParticleManager::TemplateFor(ParticleEffect effect) const
{
    GameObject* original = getParticle(effect);
    // A missing entry must not stop the caller: log it and spawn nothing.
    if (!original) Debug::LogWarning(Cat("No particle effect for ", effect), this);
    return original;
}

GameObject& ParticleManager::Spawn(GameObject& original, Vector3 position, Quaternion rotation, Transform* parent)
{
    GameObject& copy = Instantiate(original, position, rotation, parent);
    // Templates kept in a scene wait there inactive; the copy plays.
    copy.SetActive(true);
    return copy;
}

void ParticleManager::PlayAtPoint(ParticleEffect particleEffect, Transform& point, float destroyAfter,
                                  bool makeChild)
{
    GameObject* original = TemplateFor(particleEffect);
    if (!original) return;
    // As a child the copy belongs to the point's hierarchy; otherwise it has no parent and stays
    // where the point was.
    GameObject& copy = Spawn(*original, point.position(), point.rotation(), makeChild ? &point : nullptr);
    Destroy(copy, destroyAfter);
}

// Sets no time limit, so the copy stays until something else removes it.
void ParticleManager::PlayAtPoint(ParticleEffect particleEffect, Transform& point)
{
    if (GameObject* original = TemplateFor(particleEffect)) {
        Spawn(*original, point.position(), point.rotation(), nullptr);
    }
}

void ParticleManager::PlayAtPoint(ParticleEffect particleEffect, Vector3 position, float destroyAfter)
{
    GameObject* original = TemplateFor(particleEffect);
    if (!original) return;
    Destroy(Spawn(*original, position, Quaternion::identity(), nullptr), destroyAfter);
}

// Spawns one confetti copy and restarts it at random intervals until endTime is used up. The point
// is read only before the first wait. The copy is not destroyed here.
Coroutine ParticleManager::PlayEndConfetti(Transform& point, float endTime)
{
    GameObject* original = TemplateFor(ParticleEffect::Confetti);
    if (!original) co_return;
    GameObject& copy = Spawn(*original, point.position() + Vector3{0, 2, 0}, point.rotation(), nullptr);
    // With no ParticleSystem on the copy, the loop still waits out its time but restarts nothing.
    Ref<ParticleSystem> burst = copy.GetComponent<ParticleSystem>();
    float elapsed = 0;
    // Tested before each pause, so the last one may overrun: an endTime of 2 with pauses of 0.9,
    // 0.8 and 0.7 gives three restarts and ends at 2.4. An endTime of 0 gives none.
    while (elapsed < endTime) {
        const float pause = Random::Range(0.55f, 1.0f);
        co_await WaitForSeconds{pause};
        if (burst) {
            // Removes what is left of the last burst so that the next starts afresh.
            burst->Clear();
            burst->Play();
        }
        elapsed += pause;
    }
}

void ParticleManager::Reflect(Reflector& r)
{
    r.Static("instance", &ParticleManager::instance);
    r.Field("particles", &ParticleManager::particles);
    // The casts pick one overload each, and the one taking a position gets its own name to keep
    // the two apart. The overload without a time limit is not registered.
    r.Operation("PlayAtPoint",
                static_cast<void (ParticleManager::*)(ParticleEffect, Transform&, float, bool)>(
                    &ParticleManager::PlayAtPoint));
    r.Operation("PlayAtPosition", static_cast<void (ParticleManager::*)(ParticleEffect, Vector3, float)>(
                                      &ParticleManager::PlayAtPoint));
}

}  // namespace sq
