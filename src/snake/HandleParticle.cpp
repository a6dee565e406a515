/*
 * Sends 100 damage through AnimalLink to a struck object tagged Enemy, then plays the sound that
 * matches the attack type, whether or not anything was hurt.
 */
#include "snake/HandleParticle.h"

#include "effects/SoundManager.h"
#include "platform/core/Debug.h"
#include "platform/core/Format.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "snake/AnimalLink.h"

namespace sq {

void HandleParticle::OnParticleCollision(GameObject& other)
{
    if (other.CompareTag("Enemy") && AnimalLink::Hurt(other, 100)) {
        Debug::Log(Cat(particleType, " hit ", other.name), this);
    }
    SoundManager* sound = SoundManager::instance.get();
    if (!sound) return;
    // This is the struck object's pivot, not the contact point, so on wide scenery the sound can
    // start well away from the impact.
    const Vector3 at = other.transform().position();
    if (particleType == SpecialAttackType::Icefall) {
        sound->PlaySFXAtPoint(SoundEffect::Icefall, at, 0.45f);
    } else if (particleType == SpecialAttackType::Fireball) {
        sound->PlaySFXAtPoint(SoundEffect::FireballFire, at, 0.6f);
    }
}

void HandleParticle::Reflect(Reflector& r)
{
    r.Field("particleType", &HandleParticle::particleType);
}

}  // namespace sq
