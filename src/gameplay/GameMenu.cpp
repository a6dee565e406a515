/*
 * Runs the in-game menu: it switches panels, writes the mode, level, coin and target texts,
 * freezes and restarts game time, and loads scenes. State that outlives a panel sits elsewhere:
 * the pause and revival flags on the director reached through GameManager::instance, the chosen
 * mode, level and auto-attack setting on its carrier. Both are looked up on use and may be null,
 * and unassigned widgets are skipped. Pausing and resuming form a pair around one ad coroutine,
 * tracked by pauseAdPending_. Reflect publishes the widgets and operations by name.
 */
#include "gameplay/GameMenu.h"

#include <string>

#include "gameplay/GameManager.h"
#include "gameplay/QuestManager.h"
#include "platform/core/Debug.h"
#include "platform/core/Format.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "records/CurrentPlayerData.h"
#include "snake/SnakeController.h"

namespace sq {

namespace {

// Takes the string by value so that temporaries are moved into the widget; an unassigned text is
// skipped.
void Show(const Ref<Text>& text, std::string value)
{
    if (text) text->text = std::move(value);
}

// The carrier the director reads, or null before it has one.
CurrentPlayerData* Carrier()
{
    GameManager* director = GameManager::instance.get();
    return director ? director->getPlayerData() : nullptr;
}

// Shared by RestartGame and NextLevel, which differ only in what they set beforehand: the static
// gameRestarted flag and the carrier's level.
void ReloadActiveScene()
{
    SceneManager::LoadScene(SceneManager::GetActiveScene().buildIndex());
}

}  // namespace

void GameMenu::Start()
{
    // Without a carrier the texts keep what the scene gave them. With mode "Snow" and questNo 3,
    // the three mode texts read "Snow Mode" and the three level texts "Level 3".
    const CurrentPlayerData* carrier = Carrier();
    if (!carrier) return;
    const MenuSelections selections = carrier->GetSelections();
    const std::string mode = selections.gameMode + " Mode";
    const std::string level = Cat("Level ", selections.questNo);
    Show(cGameMode, mode);
    Show(pGameMode, mode);
    Show(fGameMode, mode);
    Show(cLevelNo, level);
    Show(pLevelNo, level);
    Show(fLevelNo, level);
    // Level 10 is the last of a mode.
    if (selections.questNo == 10 && nextBtn) nextBtn->gameObject().SetActive(false);
}

// The back key toggles between pause and resume. The paused flag is kept on the director, so
// without one a press takes the pause branch.
void GameMenu::Update()
{
    if (!Input::GetKeyDown(_backKey)) return;
    GameManager* director = GameManager::instance.get();
    if (director && director->isPaused()) {
        ResumeGame();
    } else {
        PauseGame();
    }
}

// Freezes time and swaps the panels even when there is no director; only the paused flag and the
// ad depend on it. The pauseAdPending_ test keeps a second call from starting another ad coroutine
// while the first still waits.
void GameMenu::PauseGame()
{
    Time::timeScale = 0;
    SetPanel(kPause, true);
    SetPanel(kGamePlay, false);
    GameManager* director = GameManager::instance.get();
    if (director) director->setIsPaused(true);
    Debug::Log("Game Paused");
    setHUDNavgiationCanvas(false);
    // Runs here, in real time, so the banner comes up while the game is frozen.
    if (director && !pauseAdPending_) StartCoroutine(PauseAd());
}

// The flag spans the whole wait on the director's ad coroutine. If ResumeGame stops this coroutine
// midway, the last line never runs, so ResumeGame has to clear the flag itself.
Coroutine GameMenu::PauseAd()
{
    pauseAdPending_ = true;
    if (GameManager* director = GameManager::instance.get()) co_await director->IEShowAd(0);
    pauseAdPending_ = false;
}

void GameMenu::ResumeGame()
{
    GameManager* director = GameManager::instance.get();
    // Harmless when called again (a rewarded ad's close comes after the
    // director has resumed the revived level): only a pause or a second
    // chance waiting for its resume has anything to resume.
    if (director && !director->isPaused() && !director->resumeAfterRevival()) return;
    // Cleared once the check above has let the call through, so a repeated call finds neither a
    // pause nor a waiting revival and returns early.
    if (director) director->ClearResumeAfterRevival();
    if (pauseAdPending_) {
        // A pause shorter than the ad's loading wait shows no ad over the running level.
        StopAllCoroutines();
        // The stopped coroutine can no longer reset this. Left true, it would keep later pauses
        // from starting their ad.
        pauseAdPending_ = false;
        setAdLoadingPanel(false);
    }

    Time::timeScale = 1;
    SetPanel(kGamePlay, true);
    SetPanel(kPause, false);
    if (director) director->setIsPaused(false);
    Debug::Log("Game Resumed");
    setHUDNavgiationCanvas(true);
    // Type 0 is kBannerAndInterstitial, the same type PauseAd asked for.
    if (director) director->HideAd(0);
}

void GameMenu::LoadScene(int32_t value)
{
    // The time scale is a static value, not part of the scene, so a pause's 0 is lifted before
    // loading.
    Time::timeScale = 1;
    if (value == 1) {
        Debug::Log("Launching Another GamePlay Scene");
        SceneManager::LoadScene(1);
    } else if (value == 0) {
        Debug::Log("Going To Menu");
        SceneManager::LoadScene(0);
    } else {
        Debug::LogWarning(Cat("No Such Scene with ", value, " index"));
    }
}

void GameMenu::RestartGame()
{
    Time::timeScale = 1;
    // Static, so it survives the reload and tells the new scene's director that this was a
    // restart. NextLevel sets it to false for the opposite reason.
    GameManager::gameRestarted = true;
    ReloadActiveScene();
}

void GameMenu::NextLevel()
{
    GameManager::gameRestarted = false;
    CurrentPlayerData* carrier = Carrier();
    // Counts on from the level the QuestManager is running: 3 makes the carrier hold 4. If either
    // object is absent the carrier is left as it was, and the scene reloads with its old level.
    if (carrier && QuestManager::instance) carrier->SetLevel(QuestManager::instance->getCurrentLevelNo() + 1);
    ReloadActiveScene();
}

// Starts the clock along with hiding the instructions, so play begins here.
void GameMenu::SkipInstructions()
{
    SetPanel(kInstructions, false);
    Time::timeScale = 1;
    setHUDNavgiationCanvas(true);
}

void GameMenu::AutoAttack(bool value)
{
    // Kept on the carrier so that a restarted or next level starts with it.
    if (CurrentPlayerData* carrier = Carrier()) carrier->SetAutoAttack(value);
    // The setting also goes to the living snake, so it takes effect without a reload. A missing
    // director, snake or controller skips only this step; the button below is still updated.
    if (GameManager* director = GameManager::instance.get()) {
        if (Transform* snake = director->getActiveSnake()) {
            if (auto* controller = snake->gameObject().GetComponent<SnakeController>()) {
                controller->setAutoAttack(value);
            }
        }
    }
    SetAttackButtonFor(value);
}

void GameMenu::setHUDNavgiationCanvas(bool value)
{
    if (hUDcanvas) hUDcanvas->setEnabled(value);
}

// Switching a control off does not by itself clear its last reading, so the joystick is reset and
// the touch distance zeroed; otherwise a drag under way could go on steering. A later
// SetAttackButtonFor(false) makes the attack button usable again.
void GameMenu::DisableGamePlayUI()
{
    if (joystick) {
        joystick->setEnabled(false);
        joystick->ResetInput();
    }
    if (touchField) {
        touchField->setEnabled(false);
        touchField->TouchDist = Vector2{0, 0};
    }
    for (const Ref<Button>& button : {pauseBtn, attackBtn, specialAttackBtn}) {
        if (button) button->setInteractable(false);
    }
}

void GameMenu::setTime(float time)
{
    if (!timer) return;
    // The time and its text are handed over before enabling, so the timer starts from the new
    // value.
    timer->set(time, timerText);
    timer->setEnabled(true);
}

void GameMenu::SetTimer(bool value)
{
    if (timer) timer->setEnabled(value);
}

// Gives 0 when no timer is assigned.
float GameMenu::getRemainingTime() const
{
    return timer ? timer->getRemainingTime() : 0;
}

void GameMenu::setInstructionalText(const std::string& text)
{
    Show(instructionsText, text);
}

void GameMenu::setRemainingTargets(int32_t remnants)
{
    Show(enemyText, std::to_string(remnants));
}

// The sign is set aside while padding, so -7 becomes "7", then "07", then "-07", and 12 stays
// "12". Widening to 64 bits before negating matters for -2147483648, whose positive counterpart
// does not fit in 32 bits.
void GameMenu::UpdateCoinOnGamePlayPanel(int32_t amount)
{
    // "{0:00}": at least two digits, 7 shows 07.
    std::string digits = std::to_string(amount < 0 ? -static_cast<int64_t>(amount) : amount);
    if (digits.size() < 2) digits.insert(0, 1, '0');
    Show(coinsText, amount < 0 ? "-" + digits : digits);
}

// Unpadded, unlike the gameplay counter: 7 shows as 7.
void GameMenu::UpdateCoinsOnComplete(int32_t value)
{
    Show(coinsAmount, std::to_string(value));
}

void GameMenu::setFPSCounter(bool value)
{
    if (fpsCounter) fpsCounter->gameObject().SetActive(value);
}

void GameMenu::setRespawn(bool value)
{
    if (respawn) respawn->SetActive(value);
}

void GameMenu::setAutoAttackToggle(bool autoAttackOn)
{
    // Only shown: the toggle's listener is the player's way to change the setting.
    if (autoAttack) autoAttack->SetIsOnWithoutNotify(autoAttackOn);
    // The silent change above does not reach AutoAttack through the listener, so the button is
    // brought into line here.
    SetAttackButtonFor(autoAttackOn);
}

// Returns an empty reference when the list is too short, and logs nothing, unlike SetPanel. An
// unfilled slot also comes back empty, so callers must test the result.
Ref<GameObject> GameMenu::getTutorialPanel() const
{
    return kTutorial < static_cast<int>(panels.size()) ? panels[kTutorial] : Ref<GameObject>();
}

// Expects one of the panel index constants, whose order must match the panels list set in the
// scene. A list that is too short or a slot left empty gives a warning and changes nothing.
void GameMenu::SetPanel(int index, bool value)
{
    if (index >= static_cast<int>(panels.size()) || !panels[static_cast<size_t>(index)]) {
        Debug::LogWarning(Cat("No panel ", index, " in the in-game menu"), this);
        return;
    }
    panels[static_cast<size_t>(index)]->SetActive(value);
}

void GameMenu::SetAttackButtonFor(bool autoAttackOn)
{
    // Automatic attacks need no button.
    if (attackBtn) attackBtn->setInteractable(!autoAttackOn);
}

// Setter behind the reflected "_backKey" property. A name that maps to KeyCode::None is refused
// with a warning and the previous key stays, so the menu keeps a working back key.
void GameMenu::setBackKeyName(const std::string& name)
{
    const KeyCode key = KeyCodeFromName(name);
    if (key == KeyCode::None) {
        Debug::LogWarning("Unknown back key '" + name + "', keeping " + backKeyName(), this);
        return;
    }
    _backKey = key;
}

// The strings are the names by which members are looked up, separate from the C++ identifiers.
// Renaming a member leaves its string valid, while changing a string breaks whatever refers to it,
// so odd spellings have to stay.
void GameMenu::Reflect(Reflector& r)
{
    r.Field("panels", &GameMenu::panels);
    r.Field("hUDcanvas", &GameMenu::hUDcanvas);
    r.Field("fpsCounter", &GameMenu::fpsCounter);
    r.Field("timer", &GameMenu::timer);
    r.Field("timerText", &GameMenu::timerText);
    r.Field("enemyText", &GameMenu::enemyText);
    r.Field("coinsText", &GameMenu::coinsText);
    r.Field("attackBtn", &GameMenu::attackBtn);
    r.Field("specialAttackBtn", &GameMenu::specialAttackBtn);
    r.Field("pauseBtn", &GameMenu::pauseBtn);
    r.Field("touchField", &GameMenu::touchField);
    r.Field("joystick", &GameMenu::joystick);
    r.Field("cGameMode", &GameMenu::cGameMode);
    r.Field("cLevelNo", &GameMenu::cLevelNo);
    r.Field("coinsAmount", &GameMenu::coinsAmount);
    r.Field("nextBtn", &GameMenu::nextBtn);
    r.Field("pGameMode", &GameMenu::pGameMode);
    r.Field("pLevelNo", &GameMenu::pLevelNo);
    r.Field("autoAttack", &GameMenu::autoAttack);
    r.Field("fGameMode", &GameMenu::fGameMode);
    r.Field("fLevelNo", &GameMenu::fLevelNo);
    r.Field("respawn", &GameMenu::respawn);
    r.Field("instructionsText", &GameMenu::instructionsText);
    // Registered as a property, not a field, so the key is read and written as a name and passes
    // through the setter's check.
    r.Property("_backKey", &GameMenu::backKeyName, &GameMenu::setBackKeyName);
    r.Operation("PauseGame", &GameMenu::PauseGame);
    r.Operation("ResumeGame", &GameMenu::ResumeGame);
    r.Operation("LoadScene", &GameMenu::LoadScene);
    r.Operation("RestartGame", &GameMenu::RestartGame);
    r.Operation("SkipInstructions", &GameMenu::SkipInstructions);
    r.Operation("NextLevel", &GameMenu::NextLevel);
    r.Operation("AutoAttack", &GameMenu::AutoAttack);
    r.Operation("setHUDNavgiationCanvas", &GameMenu::setHUDNavgiationCanvas);
    r.Operation("DisableGamePlayUI", &GameMenu::DisableGamePlayUI);
    r.Operation("setTime", &GameMenu::setTime);
    r.Operation("SetTimer", &GameMenu::SetTimer);
    r.Operation("getRemainingTime", &GameMenu::getRemainingTime);
    r.Operation("setInstructionalText", &GameMenu::setInstructionalText);
    r.Operation("setRemainingTargets", &GameMenu::setRemainingTargets);
    r.Operation("UpdateCoinOnGamePlayPanel", &GameMenu::UpdateCoinOnGamePlayPanel);
    r.Operation("UpdateCoinsOnComplete", &GameMenu::UpdateCoinsOnComplete);
    r.Operation("setFPSCounter", &GameMenu::setFPSCounter);
    r.Operation("setRespawn", &GameMenu::setRespawn);
    r.Operation("setAutoAttackToggle", &GameMenu::setAutoAttackToggle);
    r.Operation("setGamePlayPanel", &GameMenu::setGamePlayPanel);
    r.Operation("setCompletePanel", &GameMenu::setCompletePanel);
    r.Operation("setFailPanel", &GameMenu::setFailPanel);
    r.Operation("setInstructionsPanel", &GameMenu::setInstructionsPanel);
    r.Operation("setAdLoadingPanel", &GameMenu::setAdLoadingPanel);
    r.Operation("setNoInternetPanel", &GameMenu::setNoInternetPanel);
    r.Operation("setTutorialPanel", &GameMenu::setTutorialPanel);
    r.Operation("getTutorialPanel", &GameMenu::getTutorialPanel);
}

}  // namespace sq
