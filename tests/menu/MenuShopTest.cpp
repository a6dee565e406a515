/*
 * Plays the shop, paging, level map, mode locks, damaged-file recovery and companion store through
 * a loaded menu scene, then compares menu fields, scene objects, stored preferences and log or
 * event text with what is expected. Stored values and files that a start must read are written
 * before LoadMenu. A later start is played by loading scene 0 again and running one frame, so what
 * the menu shows afterwards has come back from storage. Two parameterised fixtures run one body of
 * checks over tables of stored progress.
 */
#include <gtest/gtest.h>

#include "menu/CoinsStore.h"
#include "menu/MenuFixture.h"
#include "platform/storage/JsonUtility.h"

namespace sq {
namespace {

// The scene's table: Viper (open), Cobra 600, Python 1200, Mamba 2000; each
// snake's skin 1 comes with it, skins 2 and 3 are sold separately.
TEST_F(MenuTest, EqualCoinsBuyTheSnakeAndTheNextStartReadsItUnlocked)
{
    LoadMenu();
    ASSERT_EQ(Wallet().getCoins(), 100);
    // Exactly Cobra's price, the edge of the coin test: 600 against 600 must pass and leave 0,
    // where a strictly-greater test would refuse the sale.
    Wallet().SetCoins(600);
    Menu().MainNext();
    Menu().SnakeRight();
    EXPECT_TRUE(Active("/Canvas/SnakeSelection/UnlockBtn"));
    EXPECT_EQ(TextAt("/Canvas/SnakeSelection/InfoBox/Price"), "600");
    Menu().Buy();
    EXPECT_EQ(Wallet().getCoins(), 0);
    // The wallet and the preference are checked apart, since the next start sees only the stored
    // number.
    EXPECT_EQ(PlayerPrefs::GetInt("Coins"), 0);
    EXPECT_EQ(TextAt("/Canvas/Menu/CoinBadge/Amount"), "0");
    EXPECT_FALSE(Active("/Canvas/SnakeSelection/UnlockBtn"));
    EXPECT_TRUE(Active("/Canvas/SnakeSelection/NextBtn"));
    EXPECT_EQ(TextAt("/Canvas/SnakeSelection/InfoBox/Price"), "");
    EXPECT_EQ(events.back(), "UnlockedSnake: Cobra by Coins");

    SceneManager::LoadScene(0);
    Frame();
    Menu().MainNext();
    Menu().SnakeRight();
    EXPECT_FALSE(Menu().snakes[1].isLocked);
    // Buying the snake opens its first skin (index 0) with it, while skin 2 (index 1) still has to
    // be bought.
    EXPECT_FALSE(Menu().snakes[1].skins[0].isLocked);
    EXPECT_TRUE(Menu().snakes[1].skins[1].isLocked);
    EXPECT_FALSE(Active("/Canvas/SnakeSelection/UnlockBtn"));
}

TEST_F(MenuTest, TooFewCoinsShowTheBoxAndChangeNothing)
{
    LoadMenu();
    Menu().MainNext();
    Menu().SnakeRight();
    Menu().SnakeRight();  // Python, 1200
    // Cleared so that the message found below can only come from this purchase.
    log.Clear();
    Menu().Buy();
    EXPECT_TRUE(log.Contains("Not Enough Coins"));
    EXPECT_TRUE(Active("/Canvas/SnakeSelection/NotEnoughCoins"));
    EXPECT_EQ(Wallet().getCoins(), 100);
    EXPECT_TRUE(Menu().snakes[2].isLocked);
    // The coin test comes before the snake's lock: a locked snake's dear skin shows the box too.
    Menu().SnakeLeft();
    // Paging away has hidden the box, so its return below is the work of BuySkin and not left over
    // from Buy.
    EXPECT_FALSE(Active("/Canvas/SnakeSelection/NotEnoughCoins"));
    Menu().BuySkin(3);  // Cobra's skin 3: 700
    EXPECT_TRUE(Active("/Canvas/SnakeSelection/NotEnoughCoins"));
    // A cheap enough skin of a locked snake: nothing at all.
    Wallet().SetCoins(1000);
    log.Clear();
    // With 1000 coins the price no longer stops the sale, so the snake's own lock is what keeps
    // the balance and the skin unchanged.
    Menu().BuySkin(2);
    EXPECT_EQ(Wallet().getCoins(), 1000);
    EXPECT_TRUE(Menu().snakes[1].skins[1].isLocked);
}

TEST_F(MenuTest, SkinNumbersOutsideOneToThreeAreRefusedByBothOperations)
{
    LoadMenu();
    Wallet().SetCoins(1000);
    Menu().MainNext();
    // Skin numbers count from 1 while the skins array counts from 0. The values are the neighbours
    // of the valid range, 0 and 4, and a negative one.
    for (int skin : {0, 4, -1}) {
        log.Clear();
        Menu().BuySkin(skin);
        EXPECT_TRUE(log.Contains("No Such Skin")) << skin;
        Menu().SkinUpdate(skin);
        EXPECT_TRUE(log.Contains("No Such Skin")) << skin;
        // 1000 coins would pay for Viper's skin 2 at 350, so an unchanged balance shows that the
        // number was refused, not the price.
        EXPECT_EQ(Wallet().getCoins(), 1000);
        EXPECT_EQ(Menu().selectedSnakeSkinNo, 1);
    }
    // Bought within range: the price is paid, the skin is chosen and stored.
    Menu().BuySkin(2);
    // 1000 less the 350 for skin 2.
    EXPECT_EQ(Wallet().getCoins(), 650);
    EXPECT_EQ(Menu().selectedSnakeSkinNo, 2);
    EXPECT_EQ(events.back(), "Unlocked Viper Skin 2 by Coins");
}

TEST_F(MenuTest, PagingStopsAtBothEndsAndHidesTheButtonThere)
{
    LoadMenu();
    Menu().MainNext();
    EXPECT_FALSE(ActiveSelf("/Canvas/SnakeSelection/LeftBtn"));
    EXPECT_TRUE(ActiveSelf("/Canvas/SnakeSelection/RightBtn"));
    Menu().SnakeLeft();
    EXPECT_EQ(Menu().snakecounter, 0);
    // Five presses for the three steps from 0 to 3: the last two must leave the counter at the
    // end, neither wrapping round nor running past the table.
    for (int i = 0; i < 5; ++i)
        Menu().SnakeRight();
    EXPECT_EQ(Menu().snakecounter, 3);
    EXPECT_TRUE(ActiveSelf("/Canvas/SnakeSelection/LeftBtn"));
    EXPECT_FALSE(ActiveSelf("/Canvas/SnakeSelection/RightBtn"));
    EXPECT_TRUE(ActiveSelf("/SnakeModels/Turntable/Snake4"));
    EXPECT_FALSE(ActiveSelf("/SnakeModels/Turntable/Snake1"));

    // Level pages: 0 to 3, shared by the modes.
    Menu().ModeSelection(1);
    // ModeSelection only picks the mode; UpdateSubPanel then shows its map, so the two are called
    // in this order.
    Menu().UpdateSubPanel();
    Menu().levelLeft();
    EXPECT_EQ(Menu().levelPanelSelector, 0);
    for (int i = 0; i < 5; ++i)
        Menu().levelRight();
    EXPECT_EQ(Menu().levelPanelSelector, 3);
    EXPECT_TRUE(ActiveSelf("/Canvas/Forest/Pages/Page4"));
    EXPECT_FALSE(ActiveSelf("/Canvas/Forest/Pages/Page1"));
    Menu().ModeSelection(2);
    // The page is carried over: the selector was left at 3 in Forest, so Snow opens on its fourth
    // page.
    Menu().UpdateSubPanel();
    EXPECT_EQ(Menu().selectedMode, "Snow");
    EXPECT_TRUE(ActiveSelf("/Canvas/Snow/Pages/Page4"));
    // Set directly to reach an index with no mode behind it; the refresh must log it and keep the
    // last valid mode.
    Menu().modeIndex = 5;
    log.Clear();
    Menu().UpdateSubPanel();
    EXPECT_TRUE(log.Contains("Invalid Mode Selected"));
    EXPECT_EQ(Menu().selectedMode, "Snow");
}

// One row of the level map table. Index 0 of the lists stands for level 1, so level 4 is read at
// index 3.
struct Progress {
    // Value of the ForestLevels preference; 0 means the key is not written at all, as on a first
    // start.
    int stored;
    // Number of levels the menu should open, which stops at 10 even when 11 is stored.
    int count;
    std::vector<bool> stamps;   // complete stamp of levels 1..10
    std::vector<bool> killed;   // killed marker of levels 1..10
    std::vector<bool> usable;   // level buttons 1..10
};

class LevelMap : public MenuTest, public ::testing::WithParamInterface<Progress> {};

std::string LevelPath(int level, const char* leaf = "")
{
    // The ten levels lie on the pages as 3, 3, 2 and 2: level 6 is the last on page 2, level 7
    // opens page 3 and level 9 opens page 4.
    const int page = level <= 3 ? 1 : level <= 6 ? 2 : level <= 8 ? 3 : 4;
    return "/Canvas/Forest/Pages/Page" + std::to_string(page) + "/Level" + std::to_string(level) + leaf;
}

TEST_P(LevelMap, FollowsTheStoredProgress)
{
    const Progress& p = GetParam();
    // Written before LoadMenu because the level count is checked straight after the load, with no
    // refresh in between.
    if (p.stored != 0) PlayerPrefs::SetInt("ForestLevels", p.stored);
    LoadMenu();
    EXPECT_EQ(Menu().levelsToLoadForest, p.count);
    for (int level = 1; level <= 10; ++level) {
        SCOPED_TRACE(level);
        EXPECT_EQ(ActiveSelf(LevelPath(level, "/Stamp")), p.stamps[static_cast<size_t>(level - 1)]);
        EXPECT_EQ(ActiveSelf(LevelPath(level, "/Killed")), p.killed[static_cast<size_t>(level - 1)]);
        Button* b = At(LevelPath(level))->GetComponent<Button>();
        EXPECT_EQ(b->interactable(), p.usable[static_cast<size_t>(level - 1)]);
        // Only the newest open level is animated: with 4 stored that is level 4, and with 11
        // stored it is level 10.
        EXPECT_EQ(b->GetComponent<Animator>()->enabled(), level == p.count);
        // Level 1 is left out of the Upcoming check; it is usable in every row.
        if (level > 1) {
            EXPECT_EQ(ActiveSelf(LevelPath(level, "/Upcoming")), !p.usable[static_cast<size_t>(level - 1)]);
        }
    }
}

const std::vector<bool> F10(10, false);
// With nothing stored only level 1 is open. With 4 stored, levels 1 to 3 are done and level 4 is
// open but unstamped. With 11 stored all ten are stamped, yet level 10 carries no killed marker.
INSTANTIATE_TEST_SUITE_P(
    Stored, LevelMap,
    ::testing::Values(
        Progress{0, 1, F10, F10, {true, false, false, false, false, false, false, false, false, false}},
        Progress{4, 4, {true, true, true, false, false, false, false, false, false, false},
                 {true, true, true, false, false, false, false, false, false, false},
                 {true, true, true, true, false, false, false, false, false, false}},
        Progress{11, 10, std::vector<bool>(10, true),
                 {true, true, true, true, true, true, true, true, true, false}, std::vector<bool>(10, true)}));

struct Locks {
    int forest, snow;
    bool snowOpen, storyOpen;
};
class ModeLocks : public MenuTest, public ::testing::WithParamInterface<Locks> {};

TEST_P(ModeLocks, OpenOneAfterTheOther)
{
    PlayerPrefs::SetInt("ForestLevels", GetParam().forest);
    PlayerPrefs::SetInt("SnowLevels", GetParam().snow);
    LoadMenu();
    EXPECT_EQ(Menu().snowModeBtn->interactable(), GetParam().snowOpen);
    EXPECT_EQ(ActiveSelf("/Canvas/ModeSelection/SnowBtn/Lock"), !GetParam().snowOpen);
    EXPECT_EQ(ActiveSelf("/Canvas/ModeSelection/SnowBtn/LockText"), !GetParam().snowOpen);
    EXPECT_EQ(Menu().storyModeBtn->interactable(), GetParam().storyOpen);
    EXPECT_EQ(ActiveSelf("/Canvas/ModeSelection/StoryBtn/Lock"), !GetParam().storyOpen);
}

// Each mode opens once the one before it stores 4. The row 3, 9 shows the chain: Snow's 9 cannot
// open Story while Forest's 3 keeps Snow shut. The rows 4, 3 and 4, 4 sit on either side of
// Story's limit.
INSTANTIATE_TEST_SUITE_P(Progress, ModeLocks,
                         ::testing::Values(Locks{1, 1, false, false}, Locks{3, 9, false, false},
                                           Locks{4, 3, true, false}, Locks{4, 4, true, true},
                                           Locks{11, 11, true, true}));

TEST_F(MenuTest, ResetStatsBringsTheDefaultsBackAtTheNextStart)
{
    PlayerPrefs::SetInt("ForestLevels", 5);
    PlayerPrefs::SetInt("Dogs2", 1);
    LoadMenu();
    Menu().MainNext();
    Menu().SnakeRight();
    Menu().Buy();
    Menu().ResetStats();
    EXPECT_FALSE(FileSystem::Exists(UnlockedPath()));
    EXPECT_FALSE(FileSystem::Exists(MenuSnake::BackupPath(UnlockedPath())));
    EXPECT_FALSE(FileSystem::Exists(Settings::FilePath()));
    EXPECT_FALSE(PlayerPrefs::HasKey("ForestLevels"));
    EXPECT_FALSE(PlayerPrefs::HasKey("Coins"));
    // The reset leaves bought companions alone, unlike coins and level progress.
    EXPECT_EQ(PlayerPrefs::GetInt("Dogs2"), 1);
    // Checked before the reload: the running menu must be set back too, not just what is stored.
    EXPECT_EQ(Menu().levelsToLoadForest, 1);
    SceneManager::LoadScene(0);
    Frame();
    EXPECT_EQ(Wallet().getCoins(), 100);
    EXPECT_TRUE(Menu().snakes[1].isLocked);
}

// The unlocked-snakes file after a purchase of Cobra: what the damaged-file
// fixtures below start from.
constexpr const char* kCobraBought =
    R"({"currentStats": [{"snakeName": "Viper", "isLocked": false, "skins": [false, true, true]},
    {"snakeName": "Cobra", "isLocked": false, "skins": [false, false, true]},
    {"snakeName": "Python", "isLocked": true, "skins": [true, true, true]},
    {"snakeName": "Mamba", "isLocked": true, "skins": [true, true, true]}]})";

TEST_F(MenuTest, DamagedUnlockedFileFallsBackToTheLastGoodCopy)
{
    ASSERT_TRUE(FileSystem::WriteAllText(MenuSnake::BackupPath(UnlockedPath()), kCobraBought));
    // The first 90 characters end at the comma after Viper's record, so that record is whole but
    // the list is never closed and the text does not parse.
    const std::string damaged = std::string(kCobraBought).substr(0, 90);  // cut short by a crash
    ASSERT_TRUE(FileSystem::WriteAllText(UnlockedPath(), damaged));
    LoadMenu();
    EXPECT_FALSE(Menu().snakes[1].isLocked);
    // Buying Cobra does not open its skin 2, so finding it open shows that the copy's own records
    // were applied.
    EXPECT_FALSE(Menu().snakes[1].skins[1].isLocked);
    EXPECT_TRUE(Menu().snakes[2].isLocked);
    EXPECT_TRUE(log.Contains("Unlocked snakes restored from the last good copy"));
    std::string aside;
    ASSERT_TRUE(FileSystem::ReadAllText(UnlockedPath() + ".damaged", aside));
    EXPECT_EQ(aside, damaged);
    // The file itself is whole again.
    PlayerData again(4, 3);
    // Reads the disk through a separate PlayerData, since the menu could hold the right locks in
    // memory while the file stayed broken.
    ASSERT_TRUE(again.ReadStats(UnlockedPath()));
    EXPECT_FALSE(again.currentStats[1].isLocked);
}

TEST_F(MenuTest, DamagedUnlockedFileWithoutACopyStartsFromTheTable)
{
    ASSERT_TRUE(FileSystem::WriteAllText(UnlockedPath(), "{\"currentStats\": [{\"snakeName\": 7"));
    LoadMenu();
    EXPECT_TRUE(Menu().snakes[1].isLocked);
    EXPECT_FALSE(Menu().snakes[0].isLocked);
    EXPECT_TRUE(log.Contains("No good copy of the unlocked snakes: the shop starts from its defaults"));
    EXPECT_TRUE(FileSystem::Exists(UnlockedPath() + ".damaged"));
    PlayerData again(4, 3);
    // The defaults must have been written back as a readable file, or the next start would meet
    // the same damage.
    EXPECT_TRUE(again.ReadStats(UnlockedPath()));
}

TEST_F(MenuTest, FilesWithFewerOrMoreRecordsApplyWhatTheyHoldByPosition)
{
    // Written before Python and Mamba existed, with two skins per snake.
    ASSERT_TRUE(FileSystem::WriteAllText(
        UnlockedPath(), R"({"currentStats": [{"snakeName": "Viper", "isLocked": false, "skins": [false, false]},
        {"snakeName": "Cobra", "isLocked": false, "skins": [false]}]})"));
    LoadMenu();
    EXPECT_FALSE(Menu().snakes[0].skins[1].isLocked);
    // Viper's record lists two skins, so the third keeps the lock the table gives it.
    EXPECT_TRUE(Menu().snakes[0].skins[2].isLocked);
    EXPECT_FALSE(Menu().snakes[1].isLocked);
    EXPECT_TRUE(Menu().snakes[1].skins[1].isLocked);
    EXPECT_TRUE(Menu().snakes[2].isLocked);
    EXPECT_TRUE(Menu().snakes[3].isLocked);

    // One more record than the table: the extra one is left alone.
    std::string longer = kCobraBought;
    // The last closing bracket in the text ends currentStats, because the skins lists close before
    // it; the new record therefore becomes the fifth.
    longer.insert(longer.rfind(']'), R"(, {"snakeName": "Boa", "isLocked": false, "skins": [false, false, false]})");
    ASSERT_TRUE(FileSystem::WriteAllText(UnlockedPath(), longer));
    SceneManager::LoadScene(0);
    Frame();
    // This skin was locked after the first load, so finding it open proves the longer file was
    // read. Mamba staying locked shows that Boa's open record did not land on the last snake.
    EXPECT_FALSE(Menu().snakes[1].skins[1].isLocked);
    EXPECT_TRUE(Menu().snakes[3].isLocked);
}

// The companion store sells straight from the stored balance.
TEST_F(MenuTest, CompanionStoreChargesTheStoredBalanceAndTheWalletFollowsIt)
{
    LoadMenu();
    ASSERT_TRUE(Click("/Canvas/Menu/StoreBtn")) << lastWhy;
    Frame();
    // Asserted before the dereference below: the click has to bring the store up within one frame.
    ASSERT_TRUE(CoinsStore::instance);
    CoinsStore& store = *CoinsStore::instance;
    EXPECT_EQ(PlayerPrefs::GetInt("Dogs1"), 1);
    Wallet().UpdateCoins(400);  // 500 stored
    store.BuyDog2();
    // The 500 stored less the price of 500, again an exact match that must be accepted.
    EXPECT_EQ(PlayerPrefs::GetInt("Coins"), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("Dogs2"), 1);
    EXPECT_TRUE(ActiveSelf("/StoreCanvas/CompanionStore/DoneBtn"));
    // Without the follow-up the wallet would store 500 + 50 here and undo the purchase.
    EXPECT_EQ(Wallet().getCoins(), 0);
    EXPECT_EQ(TextAt("/Canvas/Menu/CoinBadge/Amount"), "0");
    Wallet().UpdateCoins(50);
    EXPECT_EQ(PlayerPrefs::GetInt("Coins"), 50);

    // The reward goes to the stored balance, 50 + 1000, and the wallet must pick it up as it did
    // the purchase.
    store.RewardBones(1000);
    EXPECT_EQ(Wallet().getCoins(), 1050);
    store.BuyDog2();  // owned already: charged again, as the store does
    EXPECT_EQ(PlayerPrefs::GetInt("Coins"), 550);
    store.updatecoins();
    EXPECT_EQ(TextAt("/StoreCanvas/CompanionStore/CoinBadge/Amount"), "550");
}

TEST_F(MenuTest, CompanionNoticeHidesThreeSecondsAfterTheFirstFailure)
{
    LoadMenu();
    ASSERT_TRUE(Click("/Canvas/Menu/StoreBtn")) << lastWhy;
    Frame();
    PlayerPrefs::DeleteKey("Coins");  // the store reads a missing balance as 0
    CoinsStore& store = *CoinsStore::instance;
    store.BuyDog4();
    EXPECT_TRUE(ActiveSelf("/StoreCanvas/CompanionStore/NotEnough"));
    Advance(2);
    // A second failure two seconds in must not extend the notice: it is still up at 2.95 s and
    // gone at 3.05 s, where a restarted timer would keep it until 5 s.
    store.BuyDog3();
    Advance(0.95f);
    EXPECT_TRUE(ActiveSelf("/StoreCanvas/CompanionStore/NotEnough"));
    Advance(0.1f);
    EXPECT_FALSE(ActiveSelf("/StoreCanvas/CompanionStore/NotEnough"));
    EXPECT_FALSE(PlayerPrefs::HasKey("Dogs3"));
}

}  // namespace
}  // namespace sq
