// The settings panel: what its controls edit and how it looks.
#include <cmath>
#include <cstdio>

#include "platform/core/Debug.h"
#include "platform/core/Format.h"
#include "platform/services/QualitySettings.h"
#include "records/CurrentPlayerData.h"
#include "settings/Settings.h"

namespace sq {

namespace {
// Starting from a multiple of 30, the buttons move through 30, 60, 90 and 120 frames per second.
constexpr int kFrameRateStep = 30;
constexpr int kLowestFrameRate = 30;
}  // namespace

// Shows a record on the panel and then applies it; a control that is not set is skipped. The
// parameter is a copy, so it stays steady while ApplySettings reassigns currentPlayerSettings, the
// very member that LoadData and StartNEW pass in.
void Settings::UpdateSettingsPanel(PlayerGameSettings settings)
{
    selectedTouchSensitivity = settings.touchSensitivity;
    if (Slider* slider = sensitivitySlider.get()) slider->setValue(settings.touchSensitivity);

    if (Toggle* t = FPS.get()) t->setIsOn(settings.fpsToggle);
    if (Toggle* t = autoAttack.get()) t->setIsOn(settings.autoAttackToggle);
    if (Toggle* t = music.get()) t->setIsOn(settings.musicToggle);

    selectedInputDevice = settings.inputDevice;
    // Entry 0 is Touch and entry 1 stands for every other device, the same mapping
    // UpdateInputDevice uses in the other direction.
    if (Dropdown* d = inputDropdown.get()) d->setValue(settings.inputDevice == InputDevice::Touch ? 0 : 1);

    if (Dropdown* d = qualityDropdown.get()) {
        // The list is the engine's; a scene that leaves it empty gets it here.
        if (d->options.empty()) d->AddOptions(QualitySettings::names());
        d->setValue(settings.qualityLevel);
    }

    // The size checks keep the indexing valid while the list is still empty. With entries
    // 1920x1080 and 960x540, a saved 960x540 sets half and selects dropdown entry 1; if both
    // entries are equal, full wins. Without a match the dropdown, the text and selectedResolution
    // stay as they were.
    const bool full = resolutions.size() > 0 && settings.resolution == resolutions[0];
    const bool half = resolutions.size() > 1 && settings.resolution == resolutions[1];
    if (full || half) {
        if (Dropdown* d = resolutionDropdown.get()) d->setValue(full ? 0 : 1);
        ShowResolution(settings.resolution);
        selectedResolution = settings.resolution;
    } else {
        Debug::LogError("No Resolution found that match with current Screen resolution", this);
    }

    selectedFrameRate = settings.frameRate;
    if (Text* t = frameRateText.get()) t->text = Str(selectedFrameRate);

    ShowSavedLook();
    // ApplySettings reads the working fields, so it has to come after the assignments above. It
    // also writes the settings file again.
    ApplySettings();
    if (CurrentPlayerData* carrier = CurrentPlayerData::instance.get())
        carrier->SetPlayerSettings(getPlayerSettings());
}

// Whitens all tab buttons first, then colours the chosen one, so at most one stands out. An
// invalid tab leaves them all white and index unchanged.
void Settings::UpdateButtonColor(int32_t tab)
{
    for (const Ref<Button>& button : tabButtons) {
        if (!button) continue;
        // The whole block is read, changed in one colour and set back, so the button's other state
        // colours are kept.
        ColorBlock colors = button->colors();
        colors.normalColor = Color::white();
        button->setColors(colors);
    }
    // The range is tested before the element is touched, and the size is cast to signed so that a
    // negative tab is compared as negative. An empty tabButtons list rejects every tab.
    if (tab < 0 || tab >= static_cast<int32_t>(tabButtons.size()) || !tabButtons[static_cast<size_t>(tab)]) {
        Debug::LogError(Cat("No settings tab ", tab), this);
        return;
    }
    Button& selected = *tabButtons[static_cast<size_t>(tab)];
    ColorBlock colors = selected.colors();
    colors.normalColor = tabBtnSelectedColor;
    selected.setColors(colors);
    index = tab;
}

void Settings::ShowResolution(const Vector2Int& resolution)
{
    if (Text* t = currentResText.get()) t->text = Cat("Current Resolution: ", resolution.x, "x", resolution.y);
}

void Settings::SetResolution(int32_t resolutionIndex)
{
    // Valid indices are those of resolutions: 0 for full and 1 for half once the list has been
    // filled. Only the working field changes here; the screen follows in ApplySettings.
    if (resolutionIndex < 0 || resolutionIndex >= static_cast<int32_t>(resolutions.size())) {
        Debug::LogError(Cat("No resolution ", resolutionIndex), this);
        return;
    }
    selectedResolution = resolutions[static_cast<size_t>(resolutionIndex)];
    ShowResolution(selectedResolution);
    ShowChangedLook();
}

void Settings::UpdateSensitivity()
{
    if (!sensitivitySlider) return;
    // Two decimals, halves to the even neighbour (0.125 gives 0.12).
    const float hundredths = std::nearbyint(sensitivitySlider->value() * 100.0f);
    // A slider value of 0.637 gives 64 hundredths and is kept as 0.64, so the stored value agrees
    // with the two decimals shown.
    selectedTouchSensitivity = hundredths * 0.01f;
    Transform& slider = sensitivitySlider->transform();
    // The value label is expected as the slider's fourth child; with fewer children, or no Text on
    // that one, only the stored value changes.
    if (slider.childCount() > 3) {
        if (Text* label = slider.GetChild(3).gameObject().GetComponent<Text>()) {
            char shown[32];
            std::snprintf(shown, sizeof shown, "%.2f", static_cast<double>(selectedTouchSensitivity));
            label->text = shown;
        }
    }
    ShowChangedLook();
}

void Settings::UpdateInputDevice(int32_t deviceNo)
{
    selectedInputDevice = deviceNo == 0 ? InputDevice::Touch : InputDevice::MouseKeyboard;
    Debug::Log(Str(selectedInputDevice), this);
    ShowChangedLook();
}

void Settings::SetQuality(int32_t qualityIndex)
{
    selectedQualityLevel = qualityIndex;
    ShowChangedLook();
}

void Settings::SetFPS(bool fps)
{
    fpsToggle = fps;
    ShowChangedLook();
}

void Settings::SetAutoAttack(bool value)
{
    autoAttackToggle = value;
    ShowChangedLook();
}

// The music itself does not change yet; ApplySettings passes the flag to the menu.
void Settings::SetMusic(bool value)
{
    musicToggle = value;
    ShowChangedLook();
}

// Steps the frame rate by one notch; any text other than "left" counts as right. Left moves only
// from 60 up and right only from 90 down, so at 30 a left press changes nothing.
void Settings::UpdateFrameRateLRBtn(const std::string& button)
{
    int r = selectedFrameRate;
    if (button == "left") {
        if (r >= 60) r -= kFrameRateStep;
    } else if (r <= 90) {
        r += kFrameRateStep;
    }
    // The lowest rate is accepted without asking the display, which leaves one choice that is
    // always available.
    if (r == kLowestFrameRate) {
        if (Text* t = rRText.get()) t->text.clear();
    } else if (getRRAvailibility(r)) {
        if (Text* t = rRText.get()) t->text.clear();
    } else {
        // The message must be built before r is lowered. Going right from 60 where 90 is not
        // reported names 90 as refused and 60 as the rate kept; going left from 120 on the same
        // display also lands on 60.
        if (Text* t = rRText.get())
            t->text = Cat("Your device do not Support ", r, " your are locked to ", r - kFrameRateStep);
        r -= kFrameRateStep;
    }
    selectedFrameRate = r;
    if (Text* t = frameRateText.get()) t->text = Str(r);
    ShowChangedLook();
}

// Only an exact match counts: a display that reports 59 does not offer 60. An empty list offers
// nothing.
bool Settings::getRRAvailibility(int32_t currentRR) const
{
    for (int32_t rate : availableRefreshRates) {
        if (rate == currentRR) return true;
    }
    return false;
}

void Settings::ShowChangedLook()
{
    ApplyButtonLook(true);
}

void Settings::ShowSavedLook()
{
    ApplyButtonLook(false);
}

// Sets the apply button and its label together: enabled and opaque while there are changes to
// apply, disabled and half transparent otherwise. Only the alpha is altered, so the label keeps
// the colour set for it.
void Settings::ApplyButtonLook(bool changed)
{
    if (Button* b = settingsApplyBtn.get()) b->setInteractable(changed);
    settingsApplyBtnTextColor.a = changed ? 1.0f : 0.5f;
    if (Text* label = settingsBtnText.get()) label->color = settingsApplyBtnTextColor;
}

// The strings repeat the members' exact spelling, and the compiler does not compare the two, so a
// renamed member needs its string looked at as well. The private helpers are not registered.
void Settings::Reflect(Reflector& r)
{
    r.Field("selectedInputDevice", &Settings::selectedInputDevice);
    r.Field("selectedTouchSensitivity", &Settings::selectedTouchSensitivity);
    r.Field("selectedFrameRate", &Settings::selectedFrameRate);
    r.Field("fpsToggle", &Settings::fpsToggle);
    r.Field("autoAttackToggle", &Settings::autoAttackToggle);
    r.Field("musicToggle", &Settings::musicToggle);
    r.Field("selectedQualityLevel", &Settings::selectedQualityLevel);
    r.Field("selectedResolution", &Settings::selectedResolution);
    r.Field("resolutions", &Settings::resolutions);
    r.Field("availableRefreshRates", &Settings::availableRefreshRates);
    r.Field("currentPlayerSettings", &Settings::currentPlayerSettings);
    r.Field("index", &Settings::index);
    r.Field("resolutionDropdown", &Settings::resolutionDropdown);
    r.Field("sensitivitySlider", &Settings::sensitivitySlider);
    r.Field("inputDropdown", &Settings::inputDropdown);
    r.Field("qualityDropdown", &Settings::qualityDropdown);
    r.Field("FPS", &Settings::FPS);
    r.Field("autoAttack", &Settings::autoAttack);
    r.Field("music", &Settings::music);
    r.Field("settingsApplyBtn", &Settings::settingsApplyBtn);
    r.Field("tabButtons", &Settings::tabButtons);
    r.Field("currentResText", &Settings::currentResText);
    r.Field("frameRateText", &Settings::frameRateText);
    r.Field("rRText", &Settings::rRText);
    r.Field("settingsBtnText", &Settings::settingsBtnText);
    r.Field("settingsApplyBtnTextColor", &Settings::settingsApplyBtnTextColor);
    r.Field("tabBtnSelectedColor", &Settings::tabBtnSelectedColor);
    r.Field("timedText", &Settings::timedText);
    r.Operation("UpdateSettings", &Settings::UpdateSettings);
    r.Operation("LoadData", &Settings::LoadData);
    r.Operation("StartNEW", &Settings::StartNEW);
    r.Operation("ApplySettings", &Settings::ApplySettings);
    r.Operation("getPlayerSettings", &Settings::getPlayerSettings);
    r.Operation("UpdateSettingsPanel", &Settings::UpdateSettingsPanel);
    r.Operation("UpdateButtonColor", &Settings::UpdateButtonColor);
    r.Operation("SetResolution", &Settings::SetResolution);
    r.Operation("UpdateSensitivity", &Settings::UpdateSensitivity);
    r.Operation("UpdateInputDevice", &Settings::UpdateInputDevice);
    r.Operation("SetQuality", &Settings::SetQuality);
    r.Operation("SetFPS", &Settings::SetFPS);
    r.Operation("SetAutoAttack", &Settings::SetAutoAttack);
    r.Operation("SetMusic", &Settings::SetMusic);
    r.Operation("UpdateFrameRateLRBtn", &Settings::UpdateFrameRateLRBtn);
    r.Operation("getRRAvailibility", &Settings::getRRAvailibility);
}

}  // namespace sq
