#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Coroutine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/reflect/TypeInfo.h"
#include "platform/ui/Text.h"

namespace sq {

// The companion store: companions 2 to 4 bought with coins straight from the
// preference store. After each of its writes the wallet and the menu's
// counters follow the stored balance, so the wallet's next change cannot
// put a spent balance back.
class CoinsStore : public Component {
public:
    static inline Ref<CoinsStore> instance;

    std::vector<Ref<Text>> coinstext;
    Ref<GameObject> NoenoughCoins;
    Ref<GameObject> Nextbutton;
    std::vector<Ref<GameObject>> BuysButton;
    Ref<GameObject> LockButton;

    static void Reflect(Reflector& r);

    void Start() override;
    void OnDestroy() override;

    void updatecoins();
    void BuyDog2();
    void BuyDog3();
    void BuyDog4();
    void RewardBones(int32_t value);
    void unlockalldog();
    Coroutine Showoff();

private:
    void BuyDog(std::string_view key, int32_t price);
    // The wallet and every coin counter of the menu read the stored balance again.
    static void FollowStoredCoins();
};

}  // namespace sq
