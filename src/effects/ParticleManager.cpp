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
    instance = this;
}

void ParticleManager::OnDestroy()
{
    if (instance.get() == this) instance = nullptr;
}

GameObject* ParticleManager::getParticle(ParticleEffect effect) const
{
    for (const Particles& p : particles) {
        if (p.particleEffectFor == effect) return p.particle.get();
    }
    return nullptr;
}

void ParticleManager::PlayAtPoint(ParticleEffect particleEffect, Transform& point, float destroyAfter,
                                  bool makeChild)
{
    GameObject* original = getParticle(particleEffect);
    if (!original) {
        // A missing entry must not stop the caller: log it and spawn nothing.
        Debug::LogWarning(Cat("No particle effect for ", particleEffect), this);
        return;
    }
    GameObject& copy =
        Instantiate(*original, point.position(), point.rotation(), makeChild ? &point : nullptr);
    // Templates kept in a scene wait there inactive; the copy plays.
    copy.SetActive(true);
    Destroy(copy, destroyAfter);
}

Coroutine ParticleManager::PlayEndConfetti(Transform& point, float endTime)
{
    GameObject* original = getParticle(ParticleEffect::Confetti);
    if (!original) {
        Debug::LogWarning(Cat("No particle effect for ", ParticleEffect::Confetti), this);
        co_return;
    }
    GameObject& copy = Instantiate(*original, point.position() + Vector3{0, 2, 0}, point.rotation());
    copy.SetActive(true);
    Ref<ParticleSystem> burst = copy.GetComponent<ParticleSystem>();
    float elapsed = 0;
    while (elapsed < endTime) {
        const float pause = Random::Range(0.55f, 1.0f);
        co_await WaitForSeconds{pause};
        if (burst) {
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
    r.Operation("PlayAtPoint", &ParticleManager::PlayAtPoint);
}

}  // namespace sq
