/*
 * A static front that forwards path and position queries to NavigationWorld and the cache folder
 * to NavMeshCache, holding no state of its own.
 */
#include "platform/navigation/NavMesh.h"

#include "platform/navigation/NavMeshCache.h"
#include "platform/navigation/NavigationWorld.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

// The unnamed pointer only selects the overload for this enum; its value is not used.
void ReflectEnum(EnumReflector& r, NavMeshPathStatus*)
{
    r.Value("Complete", NavMeshPathStatus::Complete);
    r.Value("Partial", NavMeshPathStatus::Partial);
    r.Value("Invalid", NavMeshPathStatus::Invalid);
}

bool NavMesh::SamplePosition(const Vector3& point, NavMeshHit& hit, float maxDistance)
{
    return NavigationWorld::Get().SamplePosition(point, hit, maxDistance);
}

bool NavMesh::CalculatePath(const Vector3& source, const Vector3& target, NavMeshPath& path)
{
    return NavigationWorld::Get().CalculatePath(source, target, path);
}

bool NavMesh::IsBaked()
{
    NavigationWorld& world = NavigationWorld::Get();
    // Must come before hasMesh(), which would otherwise answer for the state before a due bake.
    world.EnsureMesh();
    return world.hasMesh();
}

void NavMesh::SetCacheDirectory(const std::string& directory)
{
    NavMeshCache::SetDirectory(directory);
}

}  // namespace sq
