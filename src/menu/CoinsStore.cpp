/*
 * Sells companions for coins kept in the preference store. The three purchase methods share
 * BuyDog, which either shows a timed notice or records the companion, takes the price and saves.
 * Purchases and rewards both finish with FollowStoredCoins, so the wallet and the menu's counters
 * pick up the new balance; this must come after the write, because they read the stored value.
 */
#include "menu/CoinsStore.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "menu/MenuSnake.h"
#include "platform/core/Format.h"
#include "platform/storage/PlayerPrefs.h"
#include "records/Coins.h"
#include "records/PrefKeys.h"

namespace sq {

namespace {
constexpr float kNoticeSeconds = 3;

int32_t StoredCoins()
{
    return PlayerPrefs::GetInt(PrefKeys::kCoins, 0);
}

// Sums saturate at the ends of the stored integer's range instead of wrapping.
int32_t Add(int32_t a, int64_t b)
{
    // The 64-bit `b` makes the sum 64-bit, so it can't overflow before the clamp: 2147483647 plus
    // 100 stays 2147483647.
    return static_cast<int32_t>(std::clamp<int64_t>(a + b, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}
}  // namespace

void CoinsStore::Start()
{
    instance = this;
    // The first companion has no purchase method, so its key is simply marked as owned on each
    // start.
    PlayerPrefs::SetInt(PrefKeys::kDogs1, 1);
    PlayerPrefs::Save();
    if (NoenoughCoins) NoenoughCoins->SetActive(false);
    for (size_t i = 0; i < 3 && i < BuysButton.size(); ++i) {
        if (BuysButton[i]) BuysButton[i]->SetActive(false);
    }
    if (LockButton) LockButton->SetActive(false);
}

void CoinsStore::OnDestroy()
{
    if (instance.get() == this) instance = nullptr;
}

void CoinsStore::updatecoins()
{
    const std::string shown = Str(StoredCoins());
    // Fills at most the first four labels; a shorter list or an unset entry is passed over.
    for (size_t i = 0; i < 4 && i < coinstext.size(); ++i) {
        if (coinstext[i]) coinstext[i]->text = shown;
    }
}

void CoinsStore::BuyDog(std::string_view key, int32_t price)
{
    // A balance equal to the price is enough: 500 coins buy a companion at 500 and leave 0. A
    // refused purchase returns before anything is written.
    if (StoredCoins() < price) {
        if (NoenoughCoins) NoenoughCoins->SetActive(true);
        StartCoroutine(Showoff());
        return;
    }
    PlayerPrefs::SetInt(key, 1);
    PlayerPrefs::SetInt(PrefKeys::kCoins, Add(StoredCoins(), -static_cast<int64_t>(price)));
    PlayerPrefs::Save();
    FollowStoredCoins();
    if (Nextbutton) Nextbutton->SetActive(true);
}

void CoinsStore::BuyDog2()
{
    BuyDog(PrefKeys::kDogs2, 500);
}

void CoinsStore::BuyDog3()
{
    BuyDog(PrefKeys::kDogs3, 1000);
}

void CoinsStore::BuyDog4()
{
    BuyDog(PrefKeys::kDogs4, 2000);
}

void CoinsStore::RewardBones(int32_t value)
{
    // The value is added as it comes, so a negative one lowers the balance; the sum stops at the
    // 32-bit limits.
    PlayerPrefs::SetInt(PrefKeys::kCoins, Add(StoredCoins(), value));
    PlayerPrefs::Save();
    FollowStoredCoins();
}

void CoinsStore::unlockalldog()
{
    // Touches no coins, so neither the wallet nor the counters need to follow.
    PlayerPrefs::SetInt(PrefKeys::kDogs2, 1);
    PlayerPrefs::SetInt(PrefKeys::kDogs3, 1);
    PlayerPrefs::SetInt(PrefKeys::kDogs4, 1);
}

void CoinsStore::FollowStoredCoins()
{
    if (Coins* wallet = Coins::instance.get()) {
        // The store reads a missing balance as 0 and the wallet as 100; after
        // a write the key is always there, so both read the same number.
        wallet->ReadCoinsFromPrefs();
    }
    if (MenuSnake* menu = MenuSnake::instance.get()) menu->UpdateCoinsOnPanels();
}

Coroutine CoinsStore::Showoff()
{
    co_await WaitForSeconds{kNoticeSeconds};
    if (NoenoughCoins) NoenoughCoins->SetActive(false);
}

void CoinsStore::Reflect(Reflector& r)
{
    r.Static("instance", &CoinsStore::instance);
    r.Field("coinstext", &CoinsStore::coinstext);
    r.Field("NoenoughCoins", &CoinsStore::NoenoughCoins);
    r.Field("Nextbutton", &CoinsStore::Nextbutton);
    r.Field("BuysButton", &CoinsStore::BuysButton);
    r.Field("LockButton", &CoinsStore::LockButton);
    r.Operation("updatecoins", &CoinsStore::updatecoins);
    r.Operation("BuyDog2", &CoinsStore::BuyDog2);
    r.Operation("BuyDog3", &CoinsStore::BuyDog3);
    r.Operation("BuyDog4", &CoinsStore::BuyDog4);
    r.Operation("RewardBones", &CoinsStore::RewardBones);
    r.Operation("unlockalldog", &CoinsStore::unlockalldog);
}

}  // namespace sq
