/*
 * Registers five service enumerations with the type registry in one call; a further one needs its
 * own header and line here to be registered by it.
 */
#include "platform/services/ServicesTypes.h"

#include "platform/reflect/TypeInfo.h"
#include "platform/services/AdKind.h"
#include "platform/services/AdPosition.h"
#include "platform/services/AppState.h"
#include "platform/services/NetworkReachability.h"
#include "platform/services/ScreenOrientation.h"

namespace sq {

void RegisterServicesTypes()
{
    TypeRegistry::Register<AdKind>();
    TypeRegistry::Register<AdPosition>();
    TypeRegistry::Register<AppState>();
    TypeRegistry::Register<NetworkReachability>();
    TypeRegistry::Register<ScreenOrientation>();
}

}  // namespace sq
