/*
 * Gives app states their names, through the enum reflector or as text, where whatever isn't
 * Foreground counts as Background.
 */
#include "platform/services/AppState.h"

#include "platform/reflect/TypeInfo.h"

namespace sq {

void ReflectEnum(EnumReflector& r, AppState*)
{
    r.Value("Foreground", AppState::Foreground);
    r.Value("Background", AppState::Background);
}

const char* AppStateName(AppState state)
{
    return state == AppState::Foreground ? "Foreground" : "Background";
}

}  // namespace sq
