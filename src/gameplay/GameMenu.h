#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "camera/FixedTouchField.h"
#include "gameplay/FPSCounter.h"
#include "gameplay/Timer.h"
#include "platform/core/Component.h"
#include "platform/core/Coroutine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/input/Input.h"
#include "platform/reflect/TypeInfo.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace sq {

// The panels and HUD of the gameplay scene. The director, the objectives and
// the guide drive it through its setters; the panels' buttons call its
// operations.
class GameMenu : public Component {
public:
    // Indices into `panels`.
    enum Panel : int {
        kGamePlay = 0,
        kComplete = 1,
        kPause = 2,
        kFail = 3,
        kInstructions = 4,
        kAdLoading = 5,
        kNoInternet = 6,
        kTutorial = 7,
        kPanelCount = 8
    };

    std::vector<Ref<GameObject>> panels;
    // The navigation HUD canvas: its enabled flag is switched, not its object.
    Ref<Canvas> hUDcanvas;
    // Gameplay HUD.
    Ref<FPSCounter> fpsCounter;
    Ref<Timer> timer;
    Ref<Text> timerText;
    Ref<Text> enemyText;
    Ref<Text> coinsText;
    Ref<Button> attackBtn;
    Ref<Button> specialAttackBtn;
    Ref<Button> pauseBtn;
    Ref<FixedTouchField> touchField;
    Ref<Joystick> joystick;
    // Complete panel.
    Ref<Text> cGameMode;
    Ref<Text> cLevelNo;
    Ref<Text> coinsAmount;
    Ref<Button> nextBtn;
    // Pause panel.
    Ref<Text> pGameMode;
    Ref<Text> pLevelNo;
    Ref<Toggle> autoAttack;
    // Fail panel.
    Ref<Text> fGameMode;
    Ref<Text> fLevelNo;
    Ref<GameObject> respawn;
    // Instructions panel.
    Ref<Text> instructionsText;

    static void Reflect(Reflector& r);

    void Start() override;
    void Update() override;

    // The panels' buttons and the auto-attack toggle.
    void PauseGame();
    void ResumeGame();
    void LoadScene(int32_t value);
    void RestartGame();
    void SkipInstructions();
    void NextLevel();
    void AutoAttack(bool value);

    // For the director, the objectives and the guide.
    void setHUDNavgiationCanvas(bool value);
    void DisableGamePlayUI();
    void setTime(float time);
    void SetTimer(bool value);
    float getRemainingTime() const;
    void setInstructionalText(const std::string& text);
    void setRemainingTargets(int32_t remnants);
    void UpdateCoinOnGamePlayPanel(int32_t amount);
    void UpdateCoinsOnComplete(int32_t value);
    void setFPSCounter(bool value);
    void setRespawn(bool value);
    void setAutoAttackToggle(bool autoAttack);

    void setGamePlayPanel(bool value) { SetPanel(kGamePlay, value); }
    void setCompletePanel(bool value) { SetPanel(kComplete, value); }
    void setFailPanel(bool value) { SetPanel(kFail, value); }
    void setInstructionsPanel(bool value) { SetPanel(kInstructions, value); }
    void setAdLoadingPanel(bool value) { SetPanel(kAdLoading, value); }
    void setNoInternetPanel(bool value) { SetPanel(kNoInternet, value); }
    void setTutorialPanel(bool value) { SetPanel(kTutorial, value); }
    Ref<GameObject> getTutorialPanel() const;

private:
    // The pause's ad request, run here so that resuming can call it off.
    Coroutine PauseAd();
    void SetPanel(int index, bool value);
    void SetAttackButtonFor(bool autoAttackOn);
    // The back key as its name: reflected fields of an enumeration are 32-bit.
    std::string backKeyName() const { return std::string(KeyCodeName(_backKey)); }
    void setBackKeyName(const std::string& name);

    // Escape is also the device's back key.
    KeyCode _backKey = KeyCode::Escape;
    bool pauseAdPending_ = false;
};

}  // namespace sq
