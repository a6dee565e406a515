#pragma once

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/core/Vector3.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

// Places a new coin at a point; available to scene bindings.
class PlaceCoinsInGame : public Component {
public:
    // The coin to copy; loaded from the resources by the name "Coin" when not set.
    Ref<GameObject> coin;

    static void Reflect(Reflector& r);

    void CreateObject(Vector3 mousePosition);
};

}  // namespace sq
