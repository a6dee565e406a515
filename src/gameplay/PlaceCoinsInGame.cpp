/*
 * Copies a coin object to a given point with no rotation, first loading and keeping the template
 * from the resources when the scene has set none.
 */
#include "gameplay/PlaceCoinsInGame.h"

#include "platform/core/Quaternion.h"
#include "platform/reflect/Resources.h"

namespace sq {

void PlaceCoinsInGame::CreateObject(Vector3 mousePosition)
{
    if (!coin) coin = Resources::Load("Coin");
    if (!coin) return;  // Resources has said what is missing
    GameObject& copy = Instantiate(*coin, mousePosition, Quaternion::identity());
    copy.name = "Coin";
}

void PlaceCoinsInGame::Reflect(Reflector& r)
{
    r.Field("coin", &PlaceCoinsInGame::coin);
    r.Operation("CreateObject", &PlaceCoinsInGame::CreateObject);
}

}  // namespace sq
