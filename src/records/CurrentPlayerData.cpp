/*
 * Carries the menu's selections and the player's settings from one scene to the next through a
 * single shared instance. The first carrier to wake claims `instance` and clears its records;
 * later ones destroy themselves. After that the setters fill the two records and the getters hand
 * out copies. Awake therefore has to run before the setters, or it would wipe what they stored.
 */
#include "records/CurrentPlayerData.h"

#include <utility>

#include "platform/core/Debug.h"
#include "platform/core/Format.h"
#include "platform/core/GameObject.h"

namespace sq {

// Init marks everything as not chosen before the quest and mode are filled in, so snakeNo and
// skinNo stay -1 and the skin stays null. Settings without a parameter keep their defaults, apart
// from the input device.
CurrentPlayerData::CurrentPlayerData(std::string gameMode, int levelNo, bool musicToggle,
                                     bool toggleAutoAttack)
{
    selections.Init();
    selections.questNo = levelNo;
    selections.gameMode = std::move(gameMode);
    playerGameSettings = {};
    playerGameSettings.inputDevice = SnakeController::InputDevice::MouseKeyboard;
    playerGameSettings.musicToggle = musicToggle;
    playerGameSettings.autoAttackToggle = toggleAutoAttack;
}

void CurrentPlayerData::Awake()
{
    // Asks whether a live carrier already exists. Returning from this branch before the clearing
    // below leaves the winner's records alone.
    if (instance) {
        // The carrier kept from an earlier scene wins; this copy must not touch
        // its state. Its object goes with it, unless that object is the
        // winner's own.
        if (instance->attached() && &instance->gameObject() == &gameObject()) {
            // Both carriers sit on one object, so destroying that object would take the winner
            // along; only this component goes.
            Destroy(*this);
        } else {
            Destroy(gameObject());
        }
        return;
    }
    instance = this;
    // Value-initialised, so the numbers are 0 here, not the -1 that Init gives. Code that tests
    // for an unmade choice has to allow for both.
    selections = {};
    playerGameSettings = {};
}

// A duplicate turned away by Awake is not `instance`, so the test keeps its end from emptying the
// winner's handle.
void CurrentPlayerData::OnDestroy()
{
    // The handle would read empty by itself; letting go here returns its
    // record while the engine is still up rather than at program exit.
    if (instance.get() == this) instance = nullptr;
}

void CurrentPlayerData::SetSelections(int snakeNo, Texture* snakeSkin, int skinNo, int questNo,
                                      const std::string& mode)
{
    selections.snakeNo = snakeNo;
    selections.skin = snakeSkin;
    selections.skinNo = skinNo;
    selections.questNo = questNo;
    selections.gameMode = mode;

    // The same values again as flat fields. GetSelections reads only the record above, so these do
    // not affect what the gameplay scene receives.
    selectedSnakeNo = snakeNo;
    selectedSnakeSkin = snakeSkin;
    selectedSnakeSkinNo = skinNo;
    selectedLevelNo = questNo;
    selectedMode = mode;
}

// Changes the quest alone and leaves the chosen snake, skin and mode in place.
void CurrentPlayerData::SetLevel(int levelNo)
{
    selections.questNo = levelNo;
}

void CurrentPlayerData::SetAutoAttack(bool value)
{
    playerGameSettings.autoAttackToggle = value;
}

// Copies field by field so that the resolution already held stays untouched. A field added to
// PlayerGameSettings reaches the gameplay scene only if it is copied here too.
void CurrentPlayerData::SetPlayerSettings(const PlayerGameSettings& settings)
{
    playerGameSettings.inputDevice = settings.inputDevice;
    playerGameSettings.touchSensitivity = settings.touchSensitivity;
    playerGameSettings.frameRate = settings.frameRate;
    playerGameSettings.fpsToggle = settings.fpsToggle;
    playerGameSettings.autoAttackToggle = settings.autoAttackToggle;
    playerGameSettings.musicToggle = settings.musicToggle;
    playerGameSettings.qualityLevel = settings.qualityLevel;
}

void CurrentPlayerData::DebugPlayerSettings() const
{
    const PlayerGameSettings& s = playerGameSettings;
    Debug::Log(Cat("FrameRate: ", s.frameRate), this);
    Debug::Log(Cat("FPS Toggle: ", s.fpsToggle), this);
    Debug::Log(Cat("QualityLevel: ", s.qualityLevel), this);
    Debug::Log(Cat("Input Device: ", s.inputDevice), this);
    Debug::Log(Cat("TouchSensitivity: ", s.touchSensitivity), this);
    Debug::Log(Cat("AutoAttackToggle: ", s.autoAttackToggle), this);
    Debug::Log(Cat("MusicToggle: ", s.musicToggle), this);
}

// Logs the record that GetSelections returns, not the flat copy. The skin appears by number only.
void CurrentPlayerData::DebugPlayerSelections() const
{
    Debug::Log(Cat("SelectedSnake: ", selections.snakeNo), this);
    Debug::Log(Cat("SelectedSkin: ", selections.skinNo), this);
    Debug::Log(Cat("QuestNo: ", selections.questNo), this);
    Debug::Log(Cat("GameMode: ", selections.gameMode), this);
}

void CurrentPlayerData::Reflect(Reflector& r)
{
    r.Field("selectedSnakeNo", &CurrentPlayerData::selectedSnakeNo);
    r.Field("selectedSnakeSkin", &CurrentPlayerData::selectedSnakeSkin);
    r.Field("selectedSnakeSkinNo", &CurrentPlayerData::selectedSnakeSkinNo);
    r.Field("selectedLevelNo", &CurrentPlayerData::selectedLevelNo);
    r.Field("selectedMode", &CurrentPlayerData::selectedMode);
    r.Field("selections", &CurrentPlayerData::selections);
    r.Field("playerGameSettings", &CurrentPlayerData::playerGameSettings);
    r.Static("instance", &CurrentPlayerData::instance);
    r.Operation("SetSelections", &CurrentPlayerData::SetSelections);
    r.Operation("SetLevel", &CurrentPlayerData::SetLevel);
    r.Operation("SetAutoAttack", &CurrentPlayerData::SetAutoAttack);
    r.Operation("GetSelections", &CurrentPlayerData::GetSelections);
    r.Operation("SetPlayerSettings", &CurrentPlayerData::SetPlayerSettings);
    r.Operation("GetPlayerSettings", &CurrentPlayerData::GetPlayerSettings);
    r.Operation("DebugPlayerSettings", &CurrentPlayerData::DebugPlayerSettings);
    r.Operation("DebugPlayerSelections", &CurrentPlayerData::DebugPlayerSelections);
}

}  // namespace sq
