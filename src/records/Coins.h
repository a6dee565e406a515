#pragma once

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

// The coin wallet. It holds the balance in memory and overwrites the stored
// "Coins" with it at every change, so a change made to the store behind its
// back is replaced by the wallet's next one.
class Coins : public Component {
public:
    // The wallet in use: the one most recently enabled for the first time.
    static inline Ref<Coins> instance;

    // Registers as `instance` and reads the stored balance, once in the wallet's life.
    void OnEnable() override;
    void OnDestroy() override;

    int getCoins() const { return coins; }
    void ReadCoinsFromPrefs();
    void StoreCoinsToPrefs();
    void SetCoins(int value);
    // Adds `value` (negative to debit) and stores the balance.
    void UpdateCoins(int value);

    static void Reflect(Reflector& r);

private:
    int32_t coins = 0;
    // Bookkeeping of the lifecycle, not state of the wallet: not reflected.
    bool enabledBefore_ = false;
};

}  // namespace sq
