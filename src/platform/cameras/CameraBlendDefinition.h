#pragma once

#include <cstdint>

namespace sq {

class EnumReflector;
class Reflector;

enum class BlendStyle : int32_t { Cut, EaseInOut, Linear, EaseIn, EaseOut };
void ReflectEnum(EnumReflector& r, BlendStyle*);

// How one camera gives way to the next: the curve and its length in seconds.
struct CameraBlendDefinition {
    BlendStyle style = BlendStyle::EaseInOut;
    float time = 2;

    static void Reflect(Reflector& r);
    // 0..1 of the way at `elapsed` seconds into the blend.
    float Progress(float elapsed) const;
    bool IsCut() const { return style == BlendStyle::Cut || !(time > 0); }
};

}  // namespace sq
