/*
 * Plays the coin sound through a shared instance that Start claims and OnDestroy gives up.
 */
#include "effects/CoinsCollectSoundManager.h"

#include "platform/core/GameObject.h"

namespace sq {

void CoinsCollectSoundManager::Start()
{
    if (!instance) instance = this;
    // Replaces any source set through reflection.
    coinSoundSource = GetComponent<AudioSource>();
}

void CoinsCollectSoundManager::OnDestroy()
{
    // A duplicate that goes away must not clear the instance that holds the place.
    if (instance.get() == this) instance = nullptr;
}

void CoinsCollectSoundManager::PlayCoinCollectSound()
{
    // Stays silent when the source or the clip is missing.
    if (coinSoundSource && coinCollectAudioClip) coinSoundSource->PlayOneShot(coinCollectAudioClip.get(), 1);
}

void CoinsCollectSoundManager::Reflect(Reflector& r)
{
    r.Static("instance", &CoinsCollectSoundManager::instance);
    r.Field("coinSoundSource", &CoinsCollectSoundManager::coinSoundSource);
    r.Field("coinCollectAudioClip", &CoinsCollectSoundManager::coinCollectAudioClip);
    r.Operation("PlayCoinCollectSound", &CoinsCollectSoundManager::PlayCoinCollectSound);
}

}  // namespace sq
