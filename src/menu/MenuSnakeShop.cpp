// The snake and skin shop of the menu: paging, previews, purchases and the
// unlocked-snakes file.
#include "menu/MenuSnake.h"
#include "platform/core/Debug.h"
#include "platform/core/Format.h"
#include "platform/core/Transform.h"
#include "platform/services/Analytics.h"
#include "platform/storage/FileSystem.h"
#include "platform/storage/PlayerPrefs.h"
#include "records/Coins.h"

namespace sq {

namespace {

// Child `index` of `parent`, or null.
GameObject* ChildAt(const GameObject* parent, int index)
{
    if (!parent || index < 0 || index >= parent->transform().childCount()) return nullptr;
    return &parent->transform().GetChild(index).gameObject();
}

void SetActive(GameObject* object, bool value)
{
    if (object) object->SetActive(value);
}

Text* TextOf(GameObject* object)
{
    return object ? object->GetComponentInChildren<Text>(true) : nullptr;
}

}  // namespace

Snakes* MenuSnake::CurrentSnake()
{
    if (snakecounter < 0 || snakecounter >= static_cast<int32_t>(snakes.size())) return nullptr;
    return &snakes[static_cast<size_t>(snakecounter)];
}

int32_t MenuSnake::WalletCoins() const
{
    if (sq::Coins* wallet = sq::Coins::instance.get()) return wallet->getCoins();
    Debug::LogError("No wallet in the menu: no coins to spend", this);
    return 0;
}

void MenuSnake::SnakeLeft()
{
    if (snakecounter > 0) --snakecounter;
    UpdateSnake();
}

void MenuSnake::SnakeRight()
{
    if (snakecounter < static_cast<int32_t>(snakes.size()) - 1) ++snakecounter;
    UpdateSnake();
}

void MenuSnake::UpdateCoinsOnPanels()
{
    const std::string shown = Str(WalletCoins());
    for (const Ref<Text>& text : coinsText) {
        if (text) text->text = shown;
    }
}

void MenuSnake::UpdateSnake()
{
    if (snakes.empty()) {
        Debug::LogError("The shop has no snakes", this);
        return;
    }
    const int32_t last = static_cast<int32_t>(snakes.size()) - 1;
    snakecounter = std::clamp(snakecounter, 0, last);
    Snakes& snake = snakes[static_cast<size_t>(snakecounter)];

    SetActive(snakeNavigateLBtn.get(), snakecounter != 0);
    SetActive(snakeNavigateRBtn.get(), snakecounter != last);
    if (Text* name = TextOf(ChildAt(sSInfoBox.get(), 1))) name->text = snake.name;

    selectedSnakeNo = snakecounter;
    selectedSnakeSkinNo = 1;
    selectedSnakeSkin = snake.skins.empty() ? nullptr : snake.skins.front().skin.get();

    SetActive(sSUnlock.get(), snake.isLocked);
    SetActive(sSNext.get(), !snake.isLocked);
    if (Text* price = TextOf(ChildAt(sSInfoBox.get(), 2))) price->text = snake.isLocked ? Str(snake.price) : "";
    if (GameObject* coin = ChildAt(sSInfoBox.get(), 3)) {
        if (Image* image = coin->GetComponent<Image>()) image->setEnabled(snake.isLocked);
    }

    UpdateSkinSelector();
    for (const Snakes& each : snakes)
        SetActive(each.snake.get(), false);
    SetActive(snake.snake.get(), true);
    SetActive(sSNotEnoughCoins.get(), false);
}

void MenuSnake::UpdateSkinSelector()
{
    Snakes* snake = CurrentSnake();
    if (!snake) return;
    for (int k = 0; k < 3; ++k) {
        GameObject* slot = ChildAt(iBSkinSelector.get(), k);
        if (!slot || k >= static_cast<int>(snake->skins.size())) continue;
        const SkinWithPrice& skin = snake->skins[static_cast<size_t>(k)];
        if (Image* picture = slot->GetComponent<Image>()) picture->sprite = skin.skinSprite;
        SetActive(ChildAt(slot, 0), skin.isLocked);
        SetActive(ChildAt(slot, 1), !skin.isLocked);
        if (Text* price = TextOf(ChildAt(ChildAt(slot, 2), 0))) price->text = Str(skin.price);
        SetActive(ChildAt(slot, 2), skin.isLocked);
        SetActive(ChildAt(slot, 3), skin.isLocked);
    }
}

void MenuSnake::SkinUpdate(int32_t skinNo)
{
    Snakes* snake = CurrentSnake();
    if (skinNo < 1 || skinNo > 3 || !snake || skinNo > static_cast<int32_t>(snake->skins.size())) {
        Debug::LogError("No Such Skin", this);
        return;
    }
    const SkinWithPrice& skin = snake->skins[static_cast<size_t>(skinNo - 1)];
    selectedSnakeSkinNo = skin.isLocked ? 1 : skinNo;
    selectedSnakeSkin = skin.skin;
    ShowSkinOnModel(skin.skin.get());
}

void MenuSnake::Buy()
{
    Snakes* snake = CurrentSnake();
    if (!snake) return;
    if (WalletCoins() < snake->price) {
        Debug::Log("Not Enough Coins", this);
        SetActive(sSNotEnoughCoins.get(), true);
        return;
    }
    UnlockSnake();
    UpdateSnake();
    UnlockSnakesWithSkins(true);
}

void MenuSnake::UnlockSnake()
{
    Snakes* snake = CurrentSnake();
    if (!snake) return;
    if (sq::Coins* wallet = sq::Coins::instance.get()) {
        wallet->UpdateCoins(-snake->price);
        wallet->StoreCoinsToPrefs();
    }
    UpdateCoinsOnPanels();
    snake->isLocked = false;
    snake->price = 0;
    if (!snake->skins.empty()) {
        snake->skins.front().isLocked = false;
        snake->skins.front().price = 0;
    }
    Analytics::NewDesignEvent("UnlockedSnake: " + snake->name + " by Coins");
}

void MenuSnake::BuySkin(int32_t skinNo)
{
    Snakes* snake = CurrentSnake();
    if (skinNo < 1 || skinNo > 3 || !snake || skinNo > static_cast<int32_t>(snake->skins.size())) {
        Debug::LogError("No Such Skin", this);
        return;
    }
    SkinWithPrice& skin = snake->skins[static_cast<size_t>(skinNo - 1)];
    if (WalletCoins() < skin.price) {
        Debug::Log("Not Enough Coins", this);
        SetActive(sSNotEnoughCoins.get(), true);
        return;
    }
    if (snake->isLocked) return;
    if (sq::Coins* wallet = sq::Coins::instance.get()) {
        wallet->UpdateCoins(-skin.price);
        wallet->StoreCoinsToPrefs();
    }
    UpdateCoinsOnPanels();
    skin.isLocked = false;
    UpdateSkinSelector();
    SkinUpdate(skinNo);
    UnlockSnakesWithSkins(true);
    Analytics::NewDesignEvent(Cat("Unlocked ", snake->name, " Skin ", skinNo, " by Coins"));
}

void MenuSnake::UnlockSnakesWithSkins(bool manualWrite)
{
    const std::string path = PlayerData::FilePath();
    const int size = static_cast<int>(snakes.size());
    const int size2 = snakes.empty() ? 0 : static_cast<int>(snakes.front().skins.size());
    PlayerData data(size, size2);
    if (!FileSystem::Exists(path) || manualWrite) {
        data.ExtractAndSetStats(snakes, data);
        WriteUnlockedFile(path, data);
        return;
    }
    if (!ReadUnlockedFile(path, data)) return;
    for (int p = 0; p < size; ++p)
        UpdateSnakes(snakes[static_cast<size_t>(p)].name, data, p);
}

bool MenuSnake::ReadUnlockedFile(const std::string& path, PlayerData& data)
{
    const std::string backup = BackupPath(path);
    if (data.ReadStats(path)) {
        // Installs from before the copy was kept get one now.
        if (!FileSystem::Exists(backup)) data.WriteStats(data, backup);
        return true;
    }
    KeepAside(path, "damaged");
    PlayerData good(data.getSize(), data.getSize2());
    if (FileSystem::Exists(backup) && good.ReadStats(backup)) {
        Debug::LogWarning("Unlocked snakes restored from the last good copy " + backup, this);
        data.currentStats = good.currentStats;
        data.WriteStats(data, path);
        return true;
    }
    // Nothing readable is left: the table's defaults stand, and the file starts again from them.
    Debug::LogError("No good copy of the unlocked snakes: the shop starts from its defaults", this);
    data.ExtractAndSetStats(snakes, data);
    WriteUnlockedFile(path, data);
    return false;
}

void MenuSnake::WriteUnlockedFile(const std::string& path, const PlayerData& data)
{
    PlayerData writer(data.getSize(), data.getSize2());
    if (writer.WriteStats(data, path)) writer.WriteStats(data, BackupPath(path));
    // A purchase is a commit point: the balance it spent must reach the disk with it.
    PlayerPrefs::Save();
}

void MenuSnake::KeepAside(const std::string& path, const std::string& why)
{
    std::string text;
    const std::string aside = path + "." + why;
    if (!FileSystem::ReadAllText(path, text)) return;
    std::string error;
    if (FileSystem::WriteAllText(aside, text, &error)) {
        Debug::LogError("Unlocked snakes file " + why + ": kept aside as " + aside, this);
    } else {
        Debug::LogError("Unlocked snakes file " + why + " and not kept aside: " + error, this);
    }
}

void MenuSnake::UpdateSnakes(const std::string& name, const PlayerData& data, int32_t index)
{
    const size_t skinCount = snakes.empty() ? 0 : snakes.front().skins.size();
    for (size_t p = 0; p < snakes.size(); ++p) {
        Snakes& entry = snakes[p];
        if (entry.name != name) continue;
        // Records are applied by position; a file with fewer records than the
        // table (snakes added since) leaves the new ones at the table's values.
        if (index >= 0 && static_cast<size_t>(index) < data.currentStats.size())
            entry.isLocked = data.currentStats[static_cast<size_t>(index)].isLocked;
        if (p < data.currentStats.size()) {
            const UnlockedStats& stored = data.currentStats[p];
            for (size_t k = 0; k < skinCount && k < entry.skins.size() && k < stored.skins.size(); ++k)
                entry.skins[k].isLocked = stored.skins[k];
        }
        return;
    }
}

}  // namespace sq
