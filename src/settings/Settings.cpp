/*
 * Loads, creates, applies and saves the player's settings. UpdateSettings picks the path: LoadData
 * when the settings file exists, StartNEW when it does not, and both lead to UpdateSettingsPanel,
 * which fills the controls and calls ApplySettings. ApplySettings pushes the working fields to the
 * device, snapshots them into currentPlayerSettings, writes the file and hands the record to
 * CurrentPlayerData. The pair in resolutions is kept in PlayerPrefs, not in the file, and must be
 * in place before the panel compares the saved resolution with it.
 */
#include "settings/Settings.h"

#include "menu/MenuSnake.h"
#include "platform/core/Debug.h"
#include "platform/core/Format.h"
#include "platform/services/Application.h"
#include "platform/services/QualitySettings.h"
#include "platform/services/Screen.h"
#include "platform/storage/AppPaths.h"
#include "platform/storage/FileSystem.h"
#include "platform/storage/JsonUtility.h"
#include "platform/storage/PlayerPrefs.h"
#include "records/CurrentPlayerData.h"
#include "records/PrefKeys.h"

namespace sq {

std::string Settings::FilePath()
{
    return AppPaths::persistentDataPath() + std::string(kFileName);
}

void Settings::Awake()
{
    // Tabs count from 0, so 1 is the second button; OnEnable paints whichever tab index holds.
    index = 1;
    FillRefreshRates();
}

void Settings::FillRefreshRates()
{
    // A repeated call replaces the list instead of adding to it. Modes that differ only in size
    // leave the same rate in it more than once, which does no harm to a lookup.
    availableRefreshRates.clear();
    for (const Resolution& mode : Screen::resolutions())
        availableRefreshRates.push_back(mode.refreshRate);
}

void Settings::OnEnable()
{
    UpdateButtonColor(index);
}

void Settings::UpdateSettings()
{
    // The panel may not have been shown yet, so its creation step may not have run.
    if (availableRefreshRates.empty()) FillRefreshRates();
    resolutions.assign(2, Vector2Int{0, 0});
    const std::string path = FilePath();
    if (FileSystem::Exists(path)) {
        LoadData(path);
    } else {
        StartNEW(path);
    }
}

void Settings::StartNEW(const std::string& path)
{
    const Resolution screen = Screen::currentResolution();
    resolutions.assign(2, Vector2Int{0, 0});
    resolutions[0] = {screen.width, screen.height};
    // Integer division drops an odd pixel: 1366x768 gives 683x384, while a width of 1365 would
    // give 682.
    resolutions[1] = {screen.width / 2, screen.height / 2};
    // The file records only the chosen resolution, so the pair goes to PlayerPrefs, where LoadData
    // reads it back on later starts.
    PlayerPrefs::SetInt(PrefKeys::kRes0x, resolutions[0].x);
    PlayerPrefs::SetInt(PrefKeys::kRes0y, resolutions[0].y);
    PlayerPrefs::SetInt(PrefKeys::kRes1x, resolutions[1].x);
    PlayerPrefs::SetInt(PrefKeys::kRes1y, resolutions[1].y);
    // New settings start at the half resolution. The order matters: getPlayerSettings copies
    // selectedResolution into the record, and WriteFile saves that record.
    selectedResolution = resolutions[1];
    currentPlayerSettings = getPlayerSettings();
    WriteFile(path);
    UpdateSettingsPanel(currentPlayerSettings);
}

void Settings::LoadData(const std::string& path)
{
    resolutions.assign(2, Vector2Int{0, 0});
    resolutions[0] = {PlayerPrefs::GetInt(PrefKeys::kRes0x, PrefKeys::kResDefault),
                      PlayerPrefs::GetInt(PrefKeys::kRes0y, PrefKeys::kResDefault)};
    resolutions[1] = {PlayerPrefs::GetInt(PrefKeys::kRes1x, PrefKeys::kResDefault),
                      PlayerPrefs::GetInt(PrefKeys::kRes1y, PrefKeys::kResDefault)};

    std::string text;
    std::string error;
    // Members missing from the file read as zero, so the record starts from zeros.
    PlayerGameSettings loaded{};
    // A failed read skips the parse. The parse fills only the local record, so a partly read one
    // does not reach currentPlayerSettings.
    if (!FileSystem::ReadAllText(path, text, &error) || !JsonUtility::FromJsonOverwrite(text, loaded, &error)) {
        // A damaged file is kept aside for a look later and the settings start
        // afresh, as on a first start.
        const std::string aside = path + ".damaged";
        std::string keepError;
        if (FileSystem::WriteAllText(aside, text, &keepError)) {
            Debug::LogError("Settings file damaged (" + error + "): kept aside as " + aside +
                                ", starting with new settings",
                            this);
        } else {
            Debug::LogError("Settings file damaged (" + error + ") and not kept aside (" + keepError +
                                "): starting with new settings",
                            this);
        }
        FileSystem::Delete(path);
        // StartNEW sets the preferences, the file and the panel itself, so nothing below may run
        // after it.
        StartNEW(path);
        return;
    }
    currentPlayerSettings = loaded;
    UpdateSettingsPanel(currentPlayerSettings);
}

PlayerGameSettings Settings::getPlayerSettings() const
{
    PlayerGameSettings s;
    s.inputDevice = selectedInputDevice;
    s.touchSensitivity = selectedTouchSensitivity;
    s.frameRate = selectedFrameRate;
    s.fpsToggle = fpsToggle;
    s.autoAttackToggle = autoAttackToggle;
    s.musicToggle = musicToggle;
    s.qualityLevel = selectedQualityLevel;
    s.resolution = selectedResolution;
    return s;
}

// A failure is logged and not reported to the caller, so ApplySettings carries on and the levels
// still receive the new settings.
void Settings::WriteFile(const std::string& path)
{
    std::string error;
    if (!FileSystem::WriteAllText(path, JsonUtility::ToJson(currentPlayerSettings, true), &error))
        Debug::LogError("Settings not saved: " + error, this);
}

void Settings::ApplySettings()
{
    // The device gets the working fields, not currentPlayerSettings, which is refreshed from them
    // only further down. Without a menu instance the music step is skipped.
    if (MenuSnake* menu = MenuSnake::instance.get()) menu->BackGroundMusic(musicToggle);
    Application::SetTargetFrameRate(selectedFrameRate);
    Screen::SetResolution(selectedResolution.x, selectedResolution.y, Screen::fullScreen());
    QualitySettings::SetQualityLevel(selectedQualityLevel);

    Debug::Log(Cat("AutoAttack: ", autoAttackToggle), this);
    Debug::Log(Cat("Fps: ", fpsToggle), this);
    Debug::Log(Cat("Music: ", musicToggle), this);
    Debug::Log(Cat("InputDevice: ", selectedInputDevice), this);
    Debug::Log(Cat("TouchSensitivity: ", selectedTouchSensitivity), this);
    Debug::Log(Cat("Resolution: ", selectedResolution), this);
    Debug::Log(Cat("FrameRate: ", selectedFrameRate), this);
    Debug::Log(Cat("QualityLevel: ", selectedQualityLevel), this);

    currentPlayerSettings = getPlayerSettings();
    WriteFile(FilePath());
    // A settings change is a commit point: it must survive power loss.
    PlayerPrefs::Save();

    ShowSavedLook();
    if (GameObject* confirmation = timedText.get()) confirmation->SetActive(true);
    if (Text* message = rRText.get()) message->text.clear();

    Debug::Log("Storing in PlayerDataObject the player settings", this);
    if (CurrentPlayerData* carrier = CurrentPlayerData::instance.get()) {
        carrier->SetPlayerSettings(currentPlayerSettings);
    } else {
        Debug::LogError("No CurrentPlayerData: the settings do not reach the levels", this);
    }
}

}  // namespace sq
