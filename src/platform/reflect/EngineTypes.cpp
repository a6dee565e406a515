#include "platform/reflect/EngineTypes.h"

#include "platform/core/Transform.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

void RegisterEngineTypes() { TypeRegistry::Register<Transform>(); }

} // namespace sq
