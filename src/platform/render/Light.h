#pragma once

#include "platform/core/Color.h"
#include "platform/core/Component.h"

namespace sq {

class Reflector;

// The scene's sun and its sky: one directional light shining along the
// object's forward axis, the ambient light from the sky, distance fog and the
// sky's colours. The first enabled light is the scene's; another one logs a
// warning and is ignored.
class Light : public Component {
public:
    Color color{1.0f, 0.95f, 0.85f, 1};  // the sun's light
    float intensity = 1.1f;
    Color ambientColor{0.50f, 0.58f, 0.68f, 1};  // the sky's light on everything
    Color fogColor{0.87f, 0.94f, 0.98f, 1};      // usually the horizon's colour
    float fogStart = 40;                         // metres from the camera
    float fogEnd = 160;                          // metres: fully fogged
    Color skyTopColor{0.56f, 0.79f, 0.94f, 1};
    Color skyHorizonColor{0.87f, 0.94f, 0.98f, 1};
    bool shadows = true;          // where the quality level draws shadows
    float shadowStrength = 0.6f;  // 0: none, 1: black

    static void Reflect(Reflector& r);

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace sq
