/*
 * Hands a component's bake settings to the navigation world, which lists the surface while it is
 * enabled and asks the first one listed for settings() when it bakes of its own accord.
 */
#include "platform/navigation/NavMeshSurface.h"

#include "platform/navigation/NavigationWorld.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

void NavMeshSurface::Reflect(Reflector& r)
{
    r.Field("agentRadius", &NavMeshSurface::agentRadius);
    r.Field("agentHeight", &NavMeshSurface::agentHeight);
    r.Field("agentClimb", &NavMeshSurface::agentClimb);
    r.Field("agentMaxSlope", &NavMeshSurface::agentMaxSlope);
    r.Field("cellSize", &NavMeshSurface::cellSize);
    r.Field("cellHeight", &NavMeshSurface::cellHeight);
    r.Operation("BuildNavMesh", &NavMeshSurface::BuildNavMesh);
}

NavMeshBuildSettings NavMeshSurface::settings() const
{
    NavMeshBuildSettings s;
    s.agentRadius = agentRadius;
    s.agentHeight = agentHeight;
    s.agentClimb = agentClimb;
    s.agentMaxSlope = agentMaxSlope;
    s.cellSize = cellSize;
    s.cellHeight = cellHeight;
    return s;
}

void NavMeshSurface::BuildNavMesh()
{
    // Uses this surface's settings even if another is first in the list; the world keeps its mesh
    // if triangles and settings hash the same.
    NavigationWorld::Get().Bake(settings());
}

void NavMeshSurface::OnEnable()
{
    NavigationWorld::Get().AddSurface(*this);
}

void NavMeshSurface::OnDisable()
{
    if (auto* world = NavigationWorld::Existing()) world->RemoveSurface(*this);
}

}  // namespace sq
