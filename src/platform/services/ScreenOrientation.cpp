/*
 * Pairs each orientation with its name for a reflector; the unnamed pointer is never read and only
 * selects this overload by its type.
 */
#include "platform/services/ScreenOrientation.h"

#include "platform/reflect/TypeInfo.h"

namespace sq {

void ReflectEnum(EnumReflector& r, ScreenOrientation*)
{
    r.Value("Portrait", ScreenOrientation::Portrait);
    r.Value("PortraitUpsideDown", ScreenOrientation::PortraitUpsideDown);
    r.Value("LandscapeLeft", ScreenOrientation::LandscapeLeft);
    r.Value("LandscapeRight", ScreenOrientation::LandscapeRight);
    r.Value("AutoRotation", ScreenOrientation::AutoRotation);
}

}  // namespace sq
