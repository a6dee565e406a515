#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "camera/TouchTranslator.h"
#include "platform/cameras/BlendListCamera.h"
#include "platform/cameras/VirtualCamera.h"
#include "platform/core/Component.h"
#include "platform/core/Coroutine.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "platform/reflect/TypeInfo.h"
#include "records/CurrentPlayerData.h"

namespace sq {

class GameMenu;
class Tutorial;
class SnakeController;
class SelectedSnake;
class Texture;

// The director of the gameplay scene: it starts the chosen snake in the
// chosen level behind the instructions, keeps the level's coins, runs the win
// and fail sequences, writes the wallet and the progress, records the
// level's design events and grants one second chance per level.
class GameManager : public Component {
public:
    // The director of the loaded gameplay scene.
    static inline Ref<GameManager> instance;
    // The scene was reloaded by the in-game restart.
    static inline bool gameRestarted = false;

    // Ad types of HideAd and IEShowAd.
    static constexpr int16_t kBannerAndInterstitial = 0;
    static constexpr int16_t kRewarded = 1;

    std::vector<Ref<Transform>> snakes;  // snake number n is element n - 1
    int32_t currentSnakeNo = 1;
    Ref<TouchTranslator> touchTranslator;
    Ref<VirtualCamera> virtualCameraGreen;  // "Forest" and "Story"
    Ref<VirtualCamera> virtualCameraWhite;  // "Snow"
    Ref<BlendListCamera> cameraList;
    Ref<GameMenu> gameMenu;
    Ref<Tutorial> tutorial;
    int32_t currentCoins = 0;
    bool gameOver = false;
    bool testMode = false;
    std::string gameMode;
    int32_t levelNo = 1;
    bool toggleMusic = false;
    bool toggleAutoAttack = false;
    Ref<CurrentPlayerData> currentPlayerData;
    Ref<Component> currentSnake;  // the active snake, as a SelectedSnake
    bool secondChance = true;

    static void Reflect(Reflector& r);

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDestroy() override;

    void UpdateCoins(int32_t value);
    Coroutine GameWon(float delay);
    Coroutine GameOver(float delay);
    void CompletedTutorial();
    void UpdatePlayerPosition(Transform& newTransform);
    void UpdateTouchTranslator();
    void UpdateBlendListCamera();
    void Respawn();
    void OnSecondChance();
    void HideAd(int16_t adType);
    Coroutine IEShowAd(int16_t adType);
    void Attack();
    void ToggleSprint();
    void SpecialAttack();

    // Keeps a level that cannot begin from running at all: the director and
    // the countdown are switched off for good, so nothing fails, pays or
    // records an event. Called by the director itself and by the objectives.
    void StopLevel();
    bool levelStopped() const { return stopped_; }

    // After a second chance the level runs again once the revived snake is
    // back; until then this is set, and ResumeGame may clear it.
    bool resumeAfterRevival() const { return resumeAfterRevival_; }
    void ClearResumeAfterRevival() { resumeAfterRevival_ = false; }

    bool getGameOverState() const { return gameOver; }
    Ref<CurrentPlayerData> getPlayerData() const { return currentPlayerData; }
    Ref<GameMenu> getGameMenu() const { return gameMenu; }
    Ref<Transform> getActiveSnake() const;

    bool isPaused() const { return isPaused_; }
    void setIsPaused(bool value) { isPaused_ = value; }

    // The win's time bonus: half of the remaining seconds plus the draw, truncated toward zero.
    static int32_t TimeBonus(float remainingTime, float draw);
    // a + b held within the 32-bit range, as the wallet adds.
    static int32_t SaturatedSum(int32_t a, int64_t b);

    // Puts the menu's skin on the snake's Model/Head and Model/Body materials;
    // without a skin, or a part without a renderer, logs and leaves the default.
    static void WearSkin(Transform& snake, Texture* skin);

    // Opens the level after `level` in the carrier's mode, unless a higher one is open already.
    void UpdateLevelInPrefs(int32_t level);

private:
    // Mode + what + level, with "RV" once the second chance is used when `markRevived`.
    std::string LevelEventName(const std::string& what, bool markRevived) const;
    SnakeController* ActiveController() const;
    SelectedSnake* Selected() const;
    void HideAdNumbered(int32_t adType) { HideAd(static_cast<int16_t>(adType)); }
    // Coins may enter the purse: not once a fail has begun nor after the win has paid.
    bool PurseOpen() const;
    void AddToPurse(int64_t value);
    Coroutine ResumeWhenRevived();

    bool isPaused_ = false;
    bool stopped_ = false;
    bool paid_ = false;
    bool resumeAfterRevival_ = false;
    // The carrier test mode makes when no menu handed one over.
    std::unique_ptr<CurrentPlayerData> testCarrier_;
};

}  // namespace sq
