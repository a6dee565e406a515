/*
 * Directs one level from setup to payout. Awake takes the player's choices from the menu's carrier
 * or a test one and readies the snake, then Start freezes time behind the instructions and records
 * the start. Kills and pickups fill a purse through UpdateCoins until the level ends in GameWon,
 * which pays it out, or GameOver, which may be followed by one revival through OnSecondChance. A
 * setup that fails goes through StopLevel, whose stopped_ flag keeps the later steps from running.
 */
#include "gameplay/GameManager.h"

#include <algorithm>
#include <limits>

#include "ads/GoogleAdMobControllerM.h"
#include "effects/ParticleManager.h"
#include "effects/SoundManager.h"
#include "gameplay/GameMenu.h"
#include "gameplay/QuestManager.h"
#include "gameplay/Tutorial.h"
#include "platform/core/Debug.h"
#include "platform/core/Format.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/services/Analytics.h"
#include "platform/services/Application.h"
#include "platform/storage/PlayerPrefs.h"
#include "records/Coins.h"
#include "records/PrefKeys.h"
#include "snake/SnakeController.h"

namespace sq {

namespace {

// Both modes share the green camera and the Fireball attack. Awake handles Snow separately and
// stops the level for a mode that is none of the three.
bool IsGreenMode(const std::string& mode)
{
    return mode == "Forest" || mode == "Story";
}

void SetCameraActive(const Ref<VirtualCamera>& camera, bool value)
{
    if (camera) camera->gameObject().SetActive(value);
}

}  // namespace

// currentSnakeNo counts from 1: number 3 gives snakes[2]. Zero, a negative number or one past the
// end gives an empty reference instead of an access outside the list, so callers must test the
// result.
Ref<Transform> GameManager::getActiveSnake() const
{
    const int32_t index = currentSnakeNo - 1;
    if (index < 0 || index >= static_cast<int32_t>(snakes.size())) return {};
    return snakes[static_cast<size_t>(index)];
}

SnakeController* GameManager::ActiveController() const
{
    Transform* snake = getActiveSnake();
    return snake ? snake->gameObject().GetComponent<SnakeController>() : nullptr;
}

// Null when currentSnake is empty or holds another type. Attack, ToggleSprint and SpecialAttack
// then do nothing.
SelectedSnake* GameManager::Selected() const
{
    return dynamic_cast<SelectedSnake*>(currentSnake.get());
}

// A carrier brought from the menu wins over test mode, and with neither the level stops. The
// choices must be read before the camera and the attack are picked, since both depend on the mode.
void GameManager::Awake()
{
    instance = this;

    MenuSelections selections;
    selections.Init();
    PlayerGameSettings settings;
    settings.Init();

    if (CurrentPlayerData::instance) {
        currentPlayerData = CurrentPlayerData::instance;
        currentPlayerData->DebugPlayerSettings();
        currentPlayerData->DebugPlayerSelections();
        selections = currentPlayerData->GetSelections();
        settings = currentPlayerData->GetPlayerSettings();
        // Only the menu's carrier sets the snake number. In test mode the number already in the
        // field is used.
        currentSnakeNo = selections.snakeNo;
        if (Transform* snake = getActiveSnake(); snake && snake->childCount() > 1) {
            // Child 1 is the model that wears the skin. No renderer takes materials
            // yet, so the chosen skin texture waits on the carrier.
            Debug::Log(snake->GetChild(1).gameObject().name, this);
        }
    } else if (testMode) {
        // testCarrier_ owns this object and currentPlayerData merely refers to it, so the rest of
        // the class reads both kinds of carrier the same way.
        testCarrier_ = std::make_unique<CurrentPlayerData>(gameMode, levelNo, toggleMusic, toggleAutoAttack);
        currentPlayerData = testCarrier_.get();
        selections = currentPlayerData->GetSelections();
        settings = currentPlayerData->GetPlayerSettings();
    } else {
        Debug::Log("Please Set to Test Mode or launch from Menu");
        StopLevel();
        return;
    }

    const std::string& mode = selections.gameMode;
    if (IsGreenMode(mode)) {
        SetCameraActive(virtualCameraGreen, true);
        SetCameraActive(virtualCameraWhite, false);
    } else if (mode == "Snow") {
        SetCameraActive(virtualCameraGreen, false);
        SetCameraActive(virtualCameraWhite, true);
    }

    Transform* snake = getActiveSnake();
    SnakeController* controller = ActiveController();
    // Both are required: the settings below are written straight to the controller, and the
    // snake's object is switched on after that.
    if (!snake || !controller) {
        Debug::LogError(Cat("No snake number ", currentSnakeNo, " with a SnakeController in the scene"),
                        this);
        StopLevel();
        return;
    }
    controller->inputBy = settings.inputDevice;
    controller->setAutoAttack(settings.autoAttackToggle);
    if (IsGreenMode(mode)) {
        controller->setSpecialAttack(SpecialAttackType::Fireball);
    } else if (mode == "Snow") {
        controller->setSpecialAttack(SpecialAttackType::Icefall);
    } else {
        Debug::LogError("Some Error in ModeSelection", &gameObject());
        StopLevel();
    }
    snake->gameObject().SetActive(true);

    if (gameMenu) {
        gameMenu->setAutoAttackToggle(settings.autoAttackToggle);
        gameMenu->setFPSCounter(settings.fpsToggle);
    }
    // An unknown mode has set stopped_ by now. The snake is shown and the menu toggles are set all
    // the same, but the two delayed camera steps are not scheduled.
    if (stopped_) return;

    // Game time: with the level frozen behind the instructions these run once play begins.
    Invoke("UpdateTouchTranslator", 0.3f);
    Invoke("UpdateBlendListCamera", 1.0f);
}

void GameManager::OnEnable()
{
    if (!stopped_) return;
    // Re-enabled from the console or a scene binding: the level never began,
    // and there is no carrier or no valid level to begin it with now.
    Debug::LogWarning("The level did not begin; the director stays stopped", this);
    setEnabled(false);
}

// Disabling alone could be undone from outside, so the flag stays behind: OnEnable reads it and
// disables the component again, and Start and OnSecondChance turn back on it. Calling this twice
// only sets the same values again.
void GameManager::StopLevel()
{
    stopped_ = true;
    setEnabled(false);
    if (gameMenu) gameMenu->SetTimer(false);
}

// The checks come first, so a level that cannot be set up neither freezes time nor records a start
// event. Past them the purse is emptied and the second chance granted.
void GameManager::Start()
{
    if (stopped_ || !currentPlayerData) {
        StopLevel();
        return;
    }
    // The objectives log why a level cannot be set up when their own first
    // step runs; stopping here first keeps the level's start event unrecorded.
    if (!QuestManager::instance || !QuestManager::instance->CanSetUp(currentPlayerData->GetSelections())) {
        if (!QuestManager::instance) Debug::LogError("No QuestManager in the gameplay scene", this);
        StopLevel();
        return;
    }

    if (gameMenu) {
        gameMenu->setInstructionsPanel(true);
        gameMenu->setHUDNavgiationCanvas(false);
    }
    Time::timeScale = 0;

    currentCoins = 0;
    currentSnake = ActiveController();
    isPaused_ = false;
    secondChance = true;

    const MenuSelections selections = currentPlayerData->GetSelections();
    if (testMode) {
        Debug::Log("In TestMode no NewDesignEvents will be Created");
    } else {
        // gameRestarted is static, so its value does not belong to one GameManager and can tell a
        // restart from a first start.
        Analytics::NewDesignEvent(
            LevelEventName(gameRestarted ? "_LevelRestarted_" : "_LevelStarted_", false));
    }

    HideAd(kBannerAndInterstitial);

    if (selections.questNo == 1) {
        Debug::Log("Level 1, so launching Player Guide");
        if (gameMenu) gameMenu->setTutorialPanel(true);
        // The guide runs as the tutorial's own coroutine, which is why CompletedTutorial can end
        // it with StopAllCoroutines on the tutorial without touching the coroutines started here.
        if (tutorial) tutorial->StartCoroutine(tutorial->IEGuidePlayer(3));
    } else if (tutorial) {
        tutorial->setEnabled(false);
        tutorial->gameObject().SetActive(false);
    }
}

void GameManager::OnDestroy()
{
    // Another GameManager may have put itself into instance in its Awake; clearing it without this
    // test would drop that one.
    if (instance.get() == this) instance = nullptr;
}

// Builds mode, event and quest number into one name: Forest, "_LevelFailed_" and quest 3 give
// "Forest_LevelFailed_3", or "Forest_LevelFailed_3RV" once the second chance is used up. Without a
// carrier the parts come from a default MenuSelections.
std::string GameManager::LevelEventName(const std::string& what, bool markRevived) const
{
    const MenuSelections selections =
        currentPlayerData ? currentPlayerData->GetSelections() : MenuSelections{};
    std::string name = Cat(selections.gameMode, what, selections.questNo);
    if (markRevived && !secondChance) name += "RV";
    return name;
}

// Adds in 64 bits and clamps the result, so a large balance stops at the limit instead of wrapping
// to a negative one: 2147483000 + 1000 gives 2147483647.
int32_t GameManager::SaturatedSum(int32_t a, int64_t b)
{
    return static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(a) + b,
                                                    std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

bool GameManager::PurseOpen() const
{
    // Once the total has been paid out nothing more may enter, even though the objectives still
    // count as complete.
    if (paid_) return false;
    // A win under way still takes the last kill's reward and late pickups: the wallet gets them.
    return !gameOver || (QuestManager::instance && QuestManager::instance->GetAllObjectivesCompletionStatus());
}

// The way in for rewards and pickups, which can arrive after the end of the level. The test sits
// here and not in AddToPurse, which GameWon calls directly for the time bonus.
void GameManager::UpdateCoins(int32_t value)
{
    if (!PurseOpen()) {
        Debug::Log(Cat("The level has ended; ", value, " coins stay out of its purse"), this);
        return;
    }
    AddToPurse(value);
}

void GameManager::AddToPurse(int64_t value)
{
    currentCoins = SaturatedSum(currentCoins, value);
    if (gameMenu) gameMenu->UpdateCoinOnGamePlayPanel(currentCoins);
}

// Half the sum, with the fraction cut off: 41 seconds left and a draw of 2.5 give 21.75, so 21
// coins.
int32_t GameManager::TimeBonus(float remainingTime, float draw)
{
    return static_cast<int32_t>((remainingTime + draw) * 0.5f);
}

// Runs in two waits, first for the last kill to play out, then for the celebration, and only then
// settles the coins. The order from the bonus onwards matters: total, closed purse, panels,
// wallet, opened level, save.
Coroutine GameManager::GameWon(float delay)
{
    gameOver = true;
    co_await WaitForSeconds{2};

    // Raised to 11 for the celebration and set to 9 when the complete panel is up.
    if (cameraList) cameraList->priority = 11;
    if (gameMenu) gameMenu->DisableGamePlayUI();
    if (SoundManager* sound = SoundManager::instance.get()) {
        sound->StopBGMusic();
        sound->PlayOneShotInBG(SoundEffect::LevelAccomplish, 0.9f);
    }
    if (ParticleManager* particles = ParticleManager::instance.get()) {
        if (Transform* snake = getActiveSnake()) StartCoroutine(particles->PlayEndConfetti(*snake, delay));
    }
    co_await WaitForSeconds{delay};

    const float remaining = gameMenu ? gameMenu->getRemainingTime() : 0;
    AddToPurse(TimeBonus(remaining, Random::Range(1.0f, delay)));
    // Closes the purse before the total is shown and paid. A pickup let in after this would change
    // currentCoins between the panel and the wallet.
    paid_ = true;

    if (gameMenu) {
        gameMenu->setHUDNavgiationCanvas(false);
        gameMenu->SetTimer(false);
        gameMenu->setCompletePanel(true);
        gameMenu->setGamePlayPanel(false);
    }
    if (cameraList) cameraList->priority = 9;
    // Must follow the last WaitForSeconds, which counts game time and would not end at scale 0.
    // The advertisement below waits in real time instead.
    Time::timeScale = 0;

    if (gameMenu) gameMenu->UpdateCoinsOnComplete(currentCoins);
    // A test run shows its coins but does not bank them. The opened level below is stored in
    // either case.
    if (!testMode) {
        if (Coins* wallet = Coins::instance.get()) {
            wallet->UpdateCoins(currentCoins);
        } else {
            // Without a wallet in the scene the coins still reach the stored balance.
            Debug::LogWarning(
                Cat("No wallet in the scene; ", currentCoins, " coins go to the stored balance"), this);
            PlayerPrefs::SetInt(PrefKeys::kCoins,
                                SaturatedSum(PlayerPrefs::GetInt(PrefKeys::kCoins, PrefKeys::kCoinsDefault),
                                             currentCoins));
        }
    }
    UpdateLevelInPrefs(currentPlayerData ? currentPlayerData->GetSelections().questNo : 0);
    // A won level is a commit point: the coins and the opened level survive
    // a power loss from here on, not only a crash of the game.
    PlayerPrefs::Save();

    if (testMode) {
        Debug::Log("In TestMode no NewDesignEvent created for GameComplete");
    } else {
        Analytics::NewDesignEvent(LevelEventName("_LevelCompleted_", true));
    }
    StartCoroutine(IEShowAd(kBannerAndInterstitial));
}

// Marks the end at once, then shows the fail panel after the delay. When the objectives are
// already complete it leaves early, so the timer, panels and music stay in the hands of GameWon.
Coroutine GameManager::GameOver(float delay)
{
    gameOver = true;
    // The last kill already started the win.
    if (QuestManager::instance && QuestManager::instance->GetAllObjectivesCompletionStatus()) co_return;

    if (gameMenu) gameMenu->SetTimer(false);
    co_await WaitForSeconds{delay};

    if (gameMenu) {
        gameMenu->setGamePlayPanel(false);
        gameMenu->setFailPanel(true);
    }
    if (SoundManager* sound = SoundManager::instance.get()) sound->StopBGMusic();
    if (gameMenu) gameMenu->setHUDNavgiationCanvas(false);
    // Game time stands still from here, until play is resumed after a revival or by other means.
    Time::timeScale = 0;

    if (testMode) {
        Debug::Log("In TestMode no NewDesignEvent created for LevelFailed");
    } else {
        Analytics::NewDesignEvent(LevelEventName("_LevelFailed_", true));
    }
    StartCoroutine(IEShowAd(kBannerAndInterstitial));
    co_await NextFrame{};
}

// The stored number is the highest level opened in this mode. With 3 stored, winning level 3
// stores 4, while replaying level 2 changes nothing. Winning level 10 stores 11, and numbers above
// 10 are ignored.
void GameManager::UpdateLevelInPrefs(int32_t level)
{
    const std::string key =
        PrefKeys::Levels(currentPlayerData ? currentPlayerData->GetSelections().gameMode : std::string());
    const int stored = PlayerPrefs::GetInt(key, 0);
    if (level > 10 || level < stored) {
        Debug::Log("Already Played Last Level no more levels in this mode");
        return;
    }
    PlayerPrefs::SetInt(key, level + 1);
}

void GameManager::CompletedTutorial()
{
    if (!tutorial) return;
    tutorial->StopAllCoroutines();
    tutorial->setEnabled(false);
    tutorial->gameObject().SetActive(false);
}

void GameManager::UpdatePlayerPosition(Transform& newTransform)
{
    if (Transform* snake = getActiveSnake()) {
        snake->SetPositionAndRotation(newTransform.position(), newTransform.rotation());
    }
    // The camera starts behind the snake.
    if (touchTranslator) touchTranslator->ForceSetValues(newTransform.eulerAngles().y, 0.6f);
}

// Both mode cameras are switched off before the first early return, so the one Awake chose gives
// way even when there is no touchTranslator. Without a controller the follow target is still set,
// but the input setup is skipped.
void GameManager::UpdateTouchTranslator()
{
    SetCameraActive(virtualCameraGreen, false);
    SetCameraActive(virtualCameraWhite, false);
    if (!touchTranslator) return;
    SnakeController* controller = ActiveController();
    touchTranslator->snakeController = controller;
    touchTranslator->SetFollowTarget(getActiveSnake());
    if (!controller) return;
    if (controller->inputBy != SnakeController::InputDevice::Touch) {
        // The free-look camera reads the mouse by itself.
        touchTranslator->UpdateAxisName("Mouse X", "Mouse Y");
        touchTranslator->setEnabled(false);
    } else {
        // Touch input keeps the translator enabled, with the player's own sensitivity when a
        // carrier is present.
        touchTranslator->UpdateAxisName("", "");
        if (currentPlayerData)
            touchTranslator->SetSensitivty(currentPlayerData->GetPlayerSettings().touchSensitivity);
        touchTranslator->setEnabled(true);
    }
}

void GameManager::UpdateBlendListCamera()
{
    if (!cameraList) return;
    Transform* snake = getActiveSnake();
    cameraList->follow = snake;
    cameraList->lookAt = snake;
}

// Only asks for the rewarded advertisement. The revival itself happens in OnSecondChance, so
// offline the player just sees the no-internet panel for a moment.
void GameManager::Respawn()
{
    StartCoroutine(IEShowAd(kRewarded));
}

// Works once per level: Start sets secondChance and this clears it, so a repeated call returns at
// the top. A level that never began is refused too.
void GameManager::OnSecondChance()
{
    if (!secondChance || stopped_) return;
    if (SelectedSnake* snake = Selected()) snake->RevivePlayer();
    // Also reopens the purse, as long as it has not been paid out: PurseOpen accepts coins while
    // gameOver is false.
    gameOver = false;
    isPaused_ = false;
    if (gameMenu) {
        gameMenu->setTime(QuestManager::instance ? QuestManager::instance->getCurrentLevelTime() : 0);
        gameMenu->setFailPanel(false);
        gameMenu->setGamePlayPanel(true);
    }
    if (currentPlayerData && currentPlayerData->GetPlayerSettings().musicToggle) {
        if (SoundManager* sound = SoundManager::instance.get()) sound->StartBGMusic();
    }
    // From here on LevelEventName adds "RV" to the completed and failed events.
    secondChance = false;
    if (gameMenu) gameMenu->setRespawn(false);
    HideAd(kBannerAndInterstitial);

    // Set before the coroutine starts, because ResumeWhenRevived gives up when it finds the flag
    // cleared.
    resumeAfterRevival_ = true;
    StartCoroutine(ResumeWhenRevived());
    // Animals killed while the fail was under way left the list without winning.
    if (QuestManager::instance) QuestManager::instance->CheckCompletion();
}

Coroutine GameManager::ResumeWhenRevived()
{
    // Frames pass at time scale 0, so this sees the revival however the reward came.
    co_await NextFrame{};
    // Ends in one of two ways: the snake is active and its controller no longer dead, or the flag
    // was cleared meanwhile. Only the first resumes the game. Snake and controller are looked up
    // anew at each check, so neither pointer is kept across frames.
    co_await WaitUntil{[this] {
        Transform* snake = getActiveSnake();
        SnakeController* controller = ActiveController();
        return !resumeAfterRevival_ ||
               (snake && snake->gameObject().activeInHierarchy() && controller && !controller->dead());
    }};
    if (resumeAfterRevival_ && gameMenu) gameMenu->ResumeGame();
    resumeAfterRevival_ = false;
}

// Only the banner can be hidden, so the combined type is the one value accepted. Any other is
// logged and ignored.
void GameManager::HideAd(int16_t adType)
{
    if (adType != kBannerAndInterstitial) {
        Debug::Log("Wrong Adtype", &gameObject());
        return;
    }
    if (GoogleAdMobControllerM* ads = GoogleAdMobControllerM::Instance.get()) ads->HideRectBanner();
}

// Online, the combined type shows a loading panel for a second before the advertisements, and the
// rewarded type is shown at once. Offline, the rewarded type brings up a notice for 1.5 seconds
// and the combined type does nothing. The waits use real time because GameWon and GameOver call
// this with game time frozen.
Coroutine GameManager::IEShowAd(int16_t adType)
{
    GoogleAdMobControllerM* ads = GoogleAdMobControllerM::Instance.get();
    if (Application::internetReachability() != NetworkReachability::NotReachable) {
        if (adType == kBannerAndInterstitial) {
            if (gameMenu) gameMenu->setAdLoadingPanel(true);
            co_await WaitForSecondsRealtime{1};
            // The controller may have gone during the wait.
            if (GoogleAdMobControllerM* live = GoogleAdMobControllerM::Instance.get()) {
                live->ShowRectBanner();
                live->ShowInterstitialAd();
            }
            Debug::Log("Showing Banner and Interstitial AD");
            if (gameMenu) gameMenu->setAdLoadingPanel(false);
        } else if (adType == kRewarded) {
            // No wait lies between fetching ads and this use, so the pointer needs no second
            // lookup here.
            if (ads) ads->ShowRewardedAd();
        }
    } else if (adType == kRewarded) {
        if (gameMenu) gameMenu->setNoInternetPanel(true);
        co_await WaitForSecondsRealtime{1.5f};
        if (gameMenu) gameMenu->setNoInternetPanel(false);
    }
}

void GameManager::Attack()
{
    if (SelectedSnake* snake = Selected()) snake->Attack(nullptr);
}

void GameManager::ToggleSprint()
{
    if (SelectedSnake* snake = Selected()) snake->ToggleSprint();
}

void GameManager::SpecialAttack()
{
    if (SelectedSnake* snake = Selected()) snake->SpecialAttack();
}

// The pause state goes through its getter and setter, so a write by name runs setIsPaused. The
// name HideAd is bound to HideAdNumbered, not to HideAd itself.
void GameManager::Reflect(Reflector& r)
{
    r.Field("snakes", &GameManager::snakes);
    r.Field("currentSnakeNo", &GameManager::currentSnakeNo);
    r.Field("touchTranslator", &GameManager::touchTranslator);
    r.Field("virtualCameraGreen", &GameManager::virtualCameraGreen);
    r.Field("virtualCameraWhite", &GameManager::virtualCameraWhite);
    r.Field("cameraList", &GameManager::cameraList);
    r.Field("gameMenu", &GameManager::gameMenu);
    r.Field("tutorial", &GameManager::tutorial);
    r.Field("currentCoins", &GameManager::currentCoins);
    r.Field("gameOver", &GameManager::gameOver);
    r.Field("testMode", &GameManager::testMode);
    r.Field("gameMode", &GameManager::gameMode);
    r.Field("levelNo", &GameManager::levelNo);
    r.Field("toggleMusic", &GameManager::toggleMusic);
    r.Field("toggleAutoAttack", &GameManager::toggleAutoAttack);
    r.Field("currentPlayerData", &GameManager::currentPlayerData);
    r.Field("currentSnake", &GameManager::currentSnake);
    r.Property("isPaused", &GameManager::isPaused, &GameManager::setIsPaused);
    r.Field("secondChance", &GameManager::secondChance);
    r.Static("instance", &GameManager::instance);
    r.Static("gameRestarted", &GameManager::gameRestarted);
    r.Operation("UpdateCoins", &GameManager::UpdateCoins);
    r.Operation("CompletedTutorial", &GameManager::CompletedTutorial);
    r.Operation("UpdatePlayerPosition", &GameManager::UpdatePlayerPosition);
    r.Operation("UpdateTouchTranslator", &GameManager::UpdateTouchTranslator);
    r.Operation("UpdateBlendListCamera", &GameManager::UpdateBlendListCamera);
    r.Operation("UpdateLevelInPrefs", &GameManager::UpdateLevelInPrefs);
    r.Operation("Respawn", &GameManager::Respawn);
    r.Operation("OnSecondChance", &GameManager::OnSecondChance);
    r.Operation("HideAd", &GameManager::HideAdNumbered);
    r.Operation("Attack", &GameManager::Attack);
    r.Operation("ToggleSprint", &GameManager::ToggleSprint);
    r.Operation("SpecialAttack", &GameManager::SpecialAttack);
    r.Operation("StopLevel", &GameManager::StopLevel);
    r.Operation("getGameOverState", &GameManager::getGameOverState);
    r.Operation("getPlayerData", &GameManager::getPlayerData);
    r.Operation("getGameMenu", &GameManager::getGameMenu);
    r.Operation("getActiveSnake", &GameManager::getActiveSnake);
}

}  // namespace sq
