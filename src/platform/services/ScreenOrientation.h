/*
 * Numbers the orientations 0 to 4 by their position, so reordering them changes their values.
 */
#pragma once

#include <cstdint>

namespace sq {

class EnumReflector;

enum class ScreenOrientation : int32_t {
    Portrait,
    PortraitUpsideDown,
    LandscapeLeft,
    LandscapeRight,
    AutoRotation
};

void ReflectEnum(EnumReflector& r, ScreenOrientation*);

}  // namespace sq
