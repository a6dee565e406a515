/*
 * Enters the navigation components in the type registry, which has to happen before anything looks
 * them up there.
 */
#include "platform/navigation/NavigationTypes.h"

#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshSource.h"
#include "platform/navigation/NavMeshSurface.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

void RegisterNavigationTypes()
{
    TypeRegistry::Register<NavMeshSource>();
    TypeRegistry::Register<NavMeshSurface>();
    TypeRegistry::Register<NavMeshAgent>();
}

}  // namespace sq
