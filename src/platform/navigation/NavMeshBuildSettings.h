#pragma once

#include <string>

namespace sq {

// What a bake needs to know of the agents that will walk the mesh and of the
// voxel grid it is rasterised on. Scene files set these on a NavMeshSurface.
struct NavMeshBuildSettings {
    float agentRadius = 0.5f;     // clearance kept from walls and obstacles (m)
    float agentHeight = 2.0f;     // headroom needed under overhangs (m)
    float agentClimb = 0.4f;      // highest step walked up or down (m)
    float agentMaxSlope = 45.0f;  // steepest walkable ground (degrees)
    float cellSize = 1.0f / 6;    // horizontal voxel size (m); a third of the radius keeps corners honest
    float cellHeight = 0.1f;      // vertical voxel size (m)

    // The same settings with every value brought into its working range; a
    // value that had to change is named in `problems` (empty if none did).
    NavMeshBuildSettings Sanitized(std::string* problems) const;
};

}  // namespace sq
