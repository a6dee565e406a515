#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Coroutine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Texture.h"
#include "platform/reflect/TypeInfo.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "records/PlayerData.h"
#include "records/Snakes.h"

namespace sq {

class Settings;

// The main menu: its panels and the back key, the snake and skin shop, the
// modes and their level maps, and the launch of a level. The panels are
// addressed by their fixed place in `menuPanels`.
class MenuSnake : public Component {
public:
    // Fixed places of the panels in `menuPanels` (the canvas's child order).
    enum PanelIndex : int {
        kMenu = 0,
        kSnakeSelection = 1,
        kModeSelection = 2,
        kForest = 3,
        kSnow = 4,
        kStory = 5,
        kLoading = 6,
        kSettings = 7,
        kExit = 8,
        kAdWait = 9,
        kNoConnection = 10,
    };
    static constexpr int kPanelCount = 11;

    // The running menu; empty while no menu scene runs.
    static inline Ref<MenuSnake> instance;
    // Read by Sound(); nothing sets it.
    static inline bool issound = false;

    // Menu flow.
    Ref<GameObject> canvas;
    std::vector<Ref<GameObject>> menuPanels;
    Ref<Settings> settings;
    Ref<Text> versionNo;
    Ref<GameObject> snakeModels;
    Ref<Image> loadingimage;
    Ref<AudioSource> bGMusic;
    std::string currentPanel;  // empty until the first refresh
    std::shared_ptr<AsyncOperation> loading;

    // Shop.
    std::vector<Snakes> snakes;
    int32_t snakecounter = 0;
    int32_t selectedSnakeNo = 0;
    int32_t selectedSnakeSkinNo = 1;
    Ref<Texture> selectedSnakeSkin;
    Ref<GameObject> sSInfoBox;
    Ref<GameObject> iBSkinSelector;
    Ref<GameObject> sSUnlock;
    Ref<GameObject> sSNext;
    Ref<GameObject> sSNotEnoughCoins;
    Ref<GameObject> snakeNavigateLBtn;
    Ref<GameObject> snakeNavigateRBtn;
    std::vector<Ref<Text>> coinsText;

    // Modes and levels.
    int32_t levelsToLoadForest = 1;
    int32_t levelsToLoadSnow = 1;
    int32_t levelsToLoadStory = 1;
    Ref<Button> snowModeBtn;
    Ref<Button> storyModeBtn;
    Ref<Image> snowModeLock;
    Ref<Image> storyModeLock;
    Ref<Text> snowModeText;
    Ref<Text> storyModeText;
    std::vector<Ref<GameObject>> modes;
    std::vector<Ref<GameObject>> forestSubPanels;
    std::vector<Ref<GameObject>> snowSubPanels;
    std::vector<Ref<GameObject>> storySubPanels;
    std::vector<Ref<Button>> forestLevelbtns;
    std::vector<Ref<Button>> snowLevelbtns;
    std::vector<Ref<Button>> storyLevelbtns;
    std::vector<Ref<GameObject>> forestLevelCompleteStamp;
    std::vector<Ref<GameObject>> snowLevelCompleteStamp;
    std::vector<Ref<GameObject>> storyLevelCompleteStamp;
    std::vector<Ref<RectTransform>> forestKilled;
    std::vector<Ref<RectTransform>> snowKilled;
    std::vector<Ref<RectTransform>> storyKilled;
    std::vector<Ref<GameObject>> forestLevelUpcomingStamp;
    std::vector<Ref<GameObject>> snowLevelUpcomingStamp;
    std::vector<Ref<GameObject>> storyLevelUpcomingStamp;
    int32_t modeIndex = 0;
    int32_t levelPanelSelector = 0;
    std::string selectedMode;
    int32_t selectedLevelNo = 0;

    static void Reflect(Reflector& r);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Menu flow (MenuSnake.cpp).
    void MainNext();
    void BackToMenu();
    void OpenModes();
    void Backtoplayerselection();
    void Exit();
    void ExitDelay();
    void Exit(bool value);
    void RewardVideoPlay();
    void OpenURL(const std::string& url);
    void Sound();
    void BackGroundMusic(bool value);
    void ResetStats();
    void UpdateMenuPanels();
    void UpdateCurrentPanelName();
    void TurnOffPanels(const std::vector<Ref<GameObject>>& panels);
    void Loading();
    Coroutine LoadScene();
    Coroutine IEShowAd(int16_t adtype);
    void PlaySpecial();

    // Shop (MenuSnakeShop.cpp).
    void SnakeLeft();
    void SnakeRight();
    void SkinUpdate(int32_t skinNo);
    void Buy();
    void BuySkin(int32_t skinNo);
    void UpdateSnake();
    void UpdateCoinsOnPanels();
    void UnlockSnakesWithSkins(bool manualWrite);
    void UpdateSnakes(const std::string& name, const PlayerData& data, int32_t index);
    void UpdateSkinSelector();
    void UnlockSnake();

    // Modes and levels (MenuSnakeLevels.cpp).
    void UnlockLevels();
    void UpdateLockedStamps();
    void UpdateModeLocking();
    void ModeSelection(int32_t mode);
    void UpdateSubPanel();
    void levelRight();
    void levelLeft();
    void LevelSelection(int32_t value);

    // The last good copy of the unlocked-snakes file, kept beside it.
    static std::string BackupPath(const std::string& path) { return path + ".bak"; }

private:
    GameObject* Panel(int index) const;
    void ShowPanel(int index, bool shown) const;
    void ShowModels(bool shown) const;
    void ExitTo(int index);
    void IEShowAdNumbered(int32_t adtype) { StartCoroutine(IEShowAd(static_cast<int16_t>(adtype))); }
    Snakes* CurrentSnake();
    int32_t WalletCoins() const;
    bool ReadUnlockedFile(const std::string& path, PlayerData& data);
    void WriteUnlockedFile(const std::string& path, const PlayerData& data);
    void KeepAside(const std::string& path, const std::string& why);
    void ShowSkinOnModel(Texture* skin);
    void UnlockMode(int32_t count, bool allWon, const std::vector<Ref<Button>>& buttons,
                    const std::vector<Ref<GameObject>>& stamps, const std::vector<Ref<RectTransform>>& killed);
    static void ShowLockedStamps(const std::vector<Ref<Button>>& buttons,
                                 const std::vector<Ref<GameObject>>& upcoming);

    // A level is on its way: a second pick during the launch must not start a second load.
    bool launching_ = false;
};

}  // namespace sq
