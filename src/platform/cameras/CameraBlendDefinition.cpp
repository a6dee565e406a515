/*
 * Turns the seconds spent in a camera blend into an eased fraction of the way, and lists the
 * blend's fields and styles for reflection.
 */
#include "platform/cameras/CameraBlendDefinition.h"

#include "platform/core/Mathf.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

void ReflectEnum(EnumReflector& r, BlendStyle*)
{
    r.Value("Cut", BlendStyle::Cut);
    r.Value("EaseInOut", BlendStyle::EaseInOut);
    r.Value("Linear", BlendStyle::Linear);
    r.Value("EaseIn", BlendStyle::EaseIn);
    r.Value("EaseOut", BlendStyle::EaseOut);
}

void CameraBlendDefinition::Reflect(Reflector& r)
{
    r.Field("style", &CameraBlendDefinition::style);
    r.Field("time", &CameraBlendDefinition::time);
}

float CameraBlendDefinition::Progress(float elapsed) const
{
    // Also catches a zero, negative or NaN time, so the division below has a positive divisor.
    if (IsCut()) return 1;
    const float t = Mathf::Clamp01(elapsed / time);
    // Half way through, t = 0.5 gives 0.25 for EaseIn, 0.75 for EaseOut and 0.5 for EaseInOut.
    switch (style) {
        case BlendStyle::Cut:
            return 1;
        case BlendStyle::Linear:
            return t;
        case BlendStyle::EaseIn:
            return t * t;
        case BlendStyle::EaseOut:
            return 1 - (1 - t) * (1 - t);
        case BlendStyle::EaseInOut:
            return t * t * (3 - 2 * t);
    }
    return t;
}

}  // namespace sq
