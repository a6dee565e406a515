/*
 * Counts each touched object tagged CollectableCoins, hides it and writes the new total to the
 * text.
 */
#include "gameplay/Collectables.h"

#include <string>

#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"

namespace sq {

void Collectables::OnTriggerEnter(Collider& other)
{
    if (!other.gameObject().CompareTag("CollectableCoins")) return;
    Debug::Log("Coin Added");
    // The count grows by one per object even when no text is set to show it.
    coins += 1;
    // Hidden, not destroyed: the level may show it again.
    other.gameObject().SetActive(false);
    if (coinText) coinText->text = std::to_string(coins);
}

void Collectables::Reflect(Reflector& r)
{
    r.Field("coins", &Collectables::coins);
    r.Field("coinText", &Collectables::coinText);
}

}  // namespace sq
