#pragma once

#include "platform/core/Component.h"

namespace sq {

class Reflector;

// Where the game is heard from: its object's position and orientation. One
// is active at a time; with none, the game is silent.
class AudioListener : public Component {
public:
    static void Reflect(Reflector& r);

    // The master volume of all sound, 0..1 (values outside are clamped when mixed).
    static inline float volume = 1;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace sq
