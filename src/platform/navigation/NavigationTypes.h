#pragma once

namespace sq {

// Makes the navigation components known to scene files and the console:
// NavMeshSource, NavMeshSurface, NavMeshAgent.
void RegisterNavigationTypes();

}  // namespace sq
