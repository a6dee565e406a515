#pragma once

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/reflect/TypeInfo.h"
#include "platform/ui/Text.h"

namespace sq {

class Collider;

// Sits on a collecting object and counts the "CollectableCoins" it touches.
class Collectables : public Component {
public:
    int32_t coins = 0;
    Ref<Text> coinText;

    static void Reflect(Reflector& r);

    void OnTriggerEnter(Collider& other) override;
};

}  // namespace sq
