#pragma once

#include <cstdint>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Texture.h"
#include "platform/reflect/TypeInfo.h"
#include "records/MenuSelections.h"
#include "records/PlayerGameSettings.h"

namespace sq {

// The selection carrier: takes the menu's choices and the player's settings
// across the scene change into the gameplay scene. It owns both records by
// value; readers always get copies.
class CurrentPlayerData : public Component {
public:
    // The one carrier in use; empty until the first carrier is created.
    static inline Ref<CurrentPlayerData> instance;

    CurrentPlayerData() = default;
    // A carrier for test mode: attached to nothing and never `instance`.
    CurrentPlayerData(std::string gameMode, int levelNo, bool musicToggle, bool toggleAutoAttack);

    // The first carrier becomes `instance` and clears its records; a later one
    // destroys its own object untouched. Clearing here rather than at the
    // first enable puts it before any other component's first-frame step, so
    // the settings handed over by the menu's first load are never wiped.
    void Awake() override;
    void OnDestroy() override;

    void SetSelections(int snakeNo, Texture* snakeSkin, int skinNo, int questNo, const std::string& mode);
    void SetLevel(int levelNo);
    void SetAutoAttack(bool value);
    MenuSelections GetSelections() const { return selections; }
    // Takes everything but the resolution, which the gameplay scene never uses.
    void SetPlayerSettings(const PlayerGameSettings& settings);
    PlayerGameSettings GetPlayerSettings() const { return playerGameSettings; }

    void DebugPlayerSettings() const;
    void DebugPlayerSelections() const;

    static void Reflect(Reflector& r);

private:
    // A flat copy of the last selections, kept for looking at a running game.
    int32_t selectedSnakeNo = 0;
    Ref<Texture> selectedSnakeSkin;
    int32_t selectedSnakeSkinNo = 0;
    int32_t selectedLevelNo = 0;
    std::string selectedMode;

    MenuSelections selections;
    PlayerGameSettings playerGameSettings;
};

}  // namespace sq
