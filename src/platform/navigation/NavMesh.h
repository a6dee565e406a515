#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Mathf.h"
#include "platform/core/Vector3.h"

namespace sq {

class EnumReflector;

// Where a query met the navigation mesh.
struct NavMeshHit {
    Vector3 position = Vector3::zero();  // the point on the mesh
    float distance = Mathf::Infinity;    // from the query point (m)
    bool hit = false;
};

enum class NavMeshPathStatus : int32_t { Complete, Partial, Invalid };
void ReflectEnum(EnumReflector& r, NavMeshPathStatus*);

// A path over the mesh as the points where it turns, start and end included.
struct NavMeshPath {
    std::vector<Vector3> corners;
    // Partial: the target cannot be reached; the path ends as close to it as the mesh allows.
    NavMeshPathStatus status = NavMeshPathStatus::Invalid;

    void ClearCorners()
    {
        corners.clear();
        status = NavMeshPathStatus::Invalid;
    }
};

// Queries of the scene's navigation mesh. Each bakes the mesh first if the
// set of sources changed since the last bake.
class NavMesh {
public:
    // The nearest point of the mesh within maxDistance of point; false (and
    // hit.hit false) if there is none.
    static bool SamplePosition(const Vector3& point, NavMeshHit& hit, float maxDistance);
    // A path from the mesh point nearest to source to the one nearest to
    // target. True if a path was found, complete or partial.
    static bool CalculatePath(const Vector3& source, const Vector3& target, NavMeshPath& path);
    // Whether the scene has a mesh to walk on (after baking if due).
    static bool IsBaked();
    // Keeps baked meshes in `directory` by content hash and loads them from
    // there instead of baking again; empty (the default) keeps none. The app
    // gives a folder in its home.
    static void SetCacheDirectory(const std::string& directory);
};

}  // namespace sq
