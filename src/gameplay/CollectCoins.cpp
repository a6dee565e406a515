/*
 * When an object tagged Player touches the coin, adds its value to the level's purse, plays sound
 * and particles where their managers exist, and destroys the coin.
 */
#include "gameplay/CollectCoins.h"

#include "effects/ParticleManager.h"
#include "effects/SoundManager.h"
#include "gameplay/GameManager.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"

namespace sq {

void CollectCoins::OnTriggerEnter(Collider& other)
{
    if (!other.gameObject().CompareTag("Player")) return;
    // Only a won level pays these into the wallet.
    if (GameManager::instance) GameManager::instance->UpdateCoins(coinValue);
    if (SoundManager::instance) {
        SoundManager::instance->PlaySFXAtPoint(SoundEffect::CoinCollect, transform().position(), 1);
    }
    // Raised after the sound and before the particles, which are given this transform: the effect
    // is asked for half a unit higher.
    transform().setPosition(transform().position() + Vector3{0, 0.5f, 0});
    if (ParticleManager::instance) {
        ParticleManager::instance->PlayAtPoint(ParticleEffect::CoinCollect, transform(), 1.1f, false);
    }
    Destroy(gameObject());
}

void CollectCoins::Reflect(Reflector& r)
{
    r.Field("coinValue", &CollectCoins::coinValue);
}

}  // namespace sq
