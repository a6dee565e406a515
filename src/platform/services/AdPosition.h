#pragma once

#include <cstdint>

namespace sq {

class EnumReflector;

// Where a banner sits on the screen.
enum class AdPosition : int32_t { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

void ReflectEnum(EnumReflector& r, AdPosition*);

}  // namespace sq
