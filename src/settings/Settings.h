#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/core/Vector2Int.h"
#include "platform/reflect/TypeInfo.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "records/PlayerGameSettings.h"
#include "snake/SnakeController.h"

namespace sq {

// The player's settings: the settings file, its application to the device
// and the settings panel. The working fields are what the panel edits; their
// scene values are the defaults of a new settings file. Nothing is applied
// or saved before ApplySettings.
class Settings : public Component {
public:
    // The file's name as it is appended to the data directory path.
    static constexpr std::string_view kFileName = "\\PlayerSettings.settings";

    using InputDevice = SnakeController::InputDevice;

    // Working fields.
    InputDevice selectedInputDevice = InputDevice::Touch;
    float selectedTouchSensitivity = 0.5f;
    int32_t selectedFrameRate = 60;
    bool fpsToggle = false;
    bool autoAttackToggle = false;
    bool musicToggle = true;
    int32_t selectedQualityLevel = 1;
    Vector2Int selectedResolution;  // pixels

    // Entry 0: the full screen resolution found when the file was made; entry 1: its half.
    std::vector<Vector2Int> resolutions;
    // The refresh rate (Hz) of every mode the display reports, in the platform's order.
    std::vector<int32_t> availableRefreshRates;
    PlayerGameSettings currentPlayerSettings;
    int32_t index = 1;  // the selected tab

    // Controls of the panel.
    Ref<Dropdown> resolutionDropdown;
    Ref<Slider> sensitivitySlider;
    Ref<Dropdown> inputDropdown;
    Ref<Dropdown> qualityDropdown;
    Ref<Toggle> FPS;
    Ref<Toggle> autoAttack;
    Ref<Toggle> music;
    Ref<Button> settingsApplyBtn;
    std::vector<Ref<Button>> tabButtons;
    Ref<Text> currentResText;
    Ref<Text> frameRateText;
    Ref<Text> rRText;
    Ref<Text> settingsBtnText;
    Color settingsApplyBtnTextColor = Color::white();
    Color tabBtnSelectedColor{1.0f, 0.8f, 0.25f, 1.0f};
    Ref<GameObject> timedText;

    static void Reflect(Reflector& r);

    void Awake() override;
    void OnEnable() override;

    // The file's path in the app's data directory.
    static std::string FilePath();

    void UpdateSettings();
    void LoadData(const std::string& path);
    void StartNEW(const std::string& path);
    void ApplySettings();
    PlayerGameSettings getPlayerSettings() const;

    // The panel.
    void UpdateSettingsPanel(PlayerGameSettings settings);
    void UpdateButtonColor(int32_t tab);
    void SetResolution(int32_t resolutionIndex);
    void UpdateSensitivity();
    void UpdateInputDevice(int32_t deviceNo);
    void SetQuality(int32_t qualityIndex);
    void SetFPS(bool fps);
    void SetAutoAttack(bool value);
    void SetMusic(bool value);
    void UpdateFrameRateLRBtn(const std::string& button);
    bool getRRAvailibility(int32_t currentRR) const;

private:
    void FillRefreshRates();
    void ShowChangedLook();
    void ShowSavedLook();
    void ApplyButtonLook(bool changed);
    void ShowResolution(const Vector2Int& resolution);
    void WriteFile(const std::string& path);
};

}  // namespace sq
