/*
 * Checks how a Coins wallet keeps its balance in memory and in the preference store. Each test
 * gets a new store in its own temporary folder, set as the one PlayerPrefs uses before a wallet is
 * created, and compares the wallet's balance with the stored number.
 */
#include "records/Coins.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/storage/PreferenceStore.h"

namespace sq {
namespace {

class CoinsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "sq-coins-XXXXXX").string();
        // mkdtemp replaces the X's in the string itself, so dir can be taken only afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        store = PreferenceStore::Open(dir + "/prefs.sqlite");
        PlayerPrefs::Use(store.get());
    }
    void TearDown() override
    {
        // PlayerPrefs is detached before its store is destroyed, and the store is closed before
        // its folder is removed.
        PlayerPrefs::Use(nullptr);
        store.reset();
        std::filesystem::remove_all(dir);
    }

    Coins& NewWallet() { return GameObject::Create("Coins").AddComponent<Coins>(); }

    std::string dir;
    std::unique_ptr<PreferenceStore> store;
    Engine engine;
};

TEST_F(CoinsTest, FirstStartHasAHundredCoinsAndAWinIsStored)
{
    Coins& wallet = NewWallet();
    EXPECT_EQ(Coins::instance.get(), &wallet);
    EXPECT_EQ(wallet.getCoins(), 100);
    // The starting 100 is not written; the key appears with the first UpdateCoins.
    EXPECT_FALSE(store->HasKey("Coins"));

    wallet.UpdateCoins(30);
    EXPECT_EQ(wallet.getCoins(), 130);
    EXPECT_EQ(store->GetInt("Coins"), 130);
}

TEST_F(CoinsTest, ReadsTheStoreOnceAndOverwritesItWithItsOwnBalance)
{
    store->SetInt("Coins", 250);
    Coins& wallet = NewWallet();
    EXPECT_EQ(wallet.getCoins(), 250);

    // A write behind the wallet's back is neither seen nor kept.
    store->SetInt("Coins", 999);
    wallet.setEnabled(false);
    wallet.setEnabled(true);
    EXPECT_EQ(wallet.getCoins(), 250);
    wallet.UpdateCoins(-50);
    EXPECT_EQ(store->GetInt("Coins"), 200);

    // SetCoins changes the memory only; the next store makes it stick.
    wallet.SetCoins(70);
    EXPECT_EQ(store->GetInt("Coins"), 200);
    wallet.StoreCoinsToPrefs();
    EXPECT_EQ(store->GetInt("Coins"), 70);
}

TEST_F(CoinsTest, RegistersOnlyWhenFirstEnabled)
{
    GameObject& holder = GameObject::Create("Menu");
    // Deactivated before the component is added, so the wallet isn't enabled yet. The 42 is stored
    // after that and still read, which shows that loading waits for the first enabling.
    holder.SetActive(false);
    Coins& wallet = holder.AddComponent<Coins>();
    EXPECT_NE(Coins::instance.get(), &wallet);

    store->SetInt("Coins", 42);
    holder.SetActive(true);
    EXPECT_EQ(Coins::instance.get(), &wallet);
    EXPECT_EQ(wallet.getCoins(), 42);
}

}  // namespace
}  // namespace sq
