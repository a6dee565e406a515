/*
 * Registers each banner position's name with the reflector; a position added to the enum needs its
 * own line here to be known by name.
 */
#include "platform/services/AdPosition.h"

#include "platform/reflect/TypeInfo.h"

namespace sq {

void ReflectEnum(EnumReflector& r, AdPosition*)
{
    r.Value("Top", AdPosition::Top);
    r.Value("Bottom", AdPosition::Bottom);
    r.Value("TopLeft", AdPosition::TopLeft);
    r.Value("TopRight", AdPosition::TopRight);
    r.Value("BottomLeft", AdPosition::BottomLeft);
    r.Value("BottomRight", AdPosition::BottomRight);
    r.Value("Center", AdPosition::Center);
}

}  // namespace sq
