/*
 * Lists the lens's angle and clip planes for reflection under their member names.
 */
#include "platform/cameras/LensSettings.h"

#include "platform/reflect/TypeInfo.h"

namespace sq {

void LensSettings::Reflect(Reflector& r)
{
    r.Field("fieldOfView", &LensSettings::fieldOfView);
    r.Field("nearClipPlane", &LensSettings::nearClipPlane);
    r.Field("farClipPlane", &LensSettings::farClipPlane);
}

}  // namespace sq
