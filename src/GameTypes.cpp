#include "GameTypes.h"

#include "platform/core/Transform.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

void RegisterGameTypes()
{
    TypeRegistry::Register<Transform>();
}

} // namespace sq
