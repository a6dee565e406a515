#pragma once

#include <cstdint>

#include "platform/core/Vector2Int.h"
#include "platform/reflect/TypeInfo.h"
#include "snake/SnakeController.h"

namespace sq {

// The player's settings. It is also the content of the settings file, so the
// field names are the file's member names and their order is the file's order.
// A value-initialised record is all zeros (Touch); Init gives the defaults of
// a first start.
struct PlayerGameSettings {
    SnakeController::InputDevice inputDevice = SnakeController::InputDevice::Touch;
    float touchSensitivity = 0.0f;
    int32_t frameRate = 0;
    bool fpsToggle = false;
    bool autoAttackToggle = false;
    bool musicToggle = false;
    int32_t qualityLevel = 0;
    Vector2Int resolution;  // pixels: x = width, y = height

    void Init()
    {
        inputDevice = SnakeController::InputDevice::MouseKeyboard;
        touchSensitivity = 0.0f;
        frameRate = 30;
        fpsToggle = false;
        autoAttackToggle = false;
        musicToggle = false;
        qualityLevel = 1;
        resolution = {0, 0};
    }

    static void Reflect(Reflector& r)
    {
        r.Field("inputDevice", &PlayerGameSettings::inputDevice);
        r.Field("touchSensitivity", &PlayerGameSettings::touchSensitivity);
        r.Field("frameRate", &PlayerGameSettings::frameRate);
        r.Field("fpsToggle", &PlayerGameSettings::fpsToggle);
        r.Field("autoAttackToggle", &PlayerGameSettings::autoAttackToggle);
        r.Field("musicToggle", &PlayerGameSettings::musicToggle);
        r.Field("qualityLevel", &PlayerGameSettings::qualityLevel);
        r.Field("resolution", &PlayerGameSettings::resolution);
        r.Operation("Init", &PlayerGameSettings::Init);
    }
};

}  // namespace sq
