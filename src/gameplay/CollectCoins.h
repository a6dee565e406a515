#pragma once

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

class Collider;

// A coin pickup: the snake touching its trigger volume wins its coins for the level.
class CollectCoins : public Component {
public:
    int32_t coinValue = 0;

    static void Reflect(Reflector& r);

    void OnTriggerEnter(Collider& other) override;
};

}  // namespace sq
