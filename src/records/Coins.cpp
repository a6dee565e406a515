#include "records/Coins.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "platform/storage/PlayerPrefs.h"
#include "records/PrefKeys.h"

namespace sq {

void Coins::OnEnable()
{
    if (enabledBefore_) return;
    enabledBefore_ = true;
    instance = this;
    ReadCoinsFromPrefs();
}

void Coins::OnDestroy()
{
    // The handle would read empty by itself; letting go here returns its
    // record while the engine is still up rather than at program exit.
    if (instance.get() == this) instance = nullptr;
}

void Coins::ReadCoinsFromPrefs()
{
    coins = PlayerPrefs::GetInt(PrefKeys::kCoins, PrefKeys::kCoinsDefault);
}

void Coins::StoreCoinsToPrefs()
{
    PlayerPrefs::SetInt(PrefKeys::kCoins, coins);
}

void Coins::SetCoins(int value)
{
    coins = value;
}

void Coins::UpdateCoins(int value)
{
    // The sum saturates at the ends of the stored integer's range instead of
    // wrapping: a huge credit must not turn a balance negative.
    const int64_t sum = static_cast<int64_t>(coins) + value;
    coins = static_cast<int32_t>(
        std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    StoreCoinsToPrefs();
}

void Coins::Reflect(Reflector& r)
{
    r.Field("coins", &Coins::coins);
    r.Static("instance", &Coins::instance);
    r.Operation("getCoins", &Coins::getCoins);
    r.Operation("ReadCoinsFromPrefs", &Coins::ReadCoinsFromPrefs);
    r.Operation("StoreCoinsToPrefs", &Coins::StoreCoinsToPrefs);
    r.Operation("SetCoins", &Coins::SetCoins);
    r.Operation("UpdateCoins", &Coins::UpdateCoins);
}

}  // namespace sq
