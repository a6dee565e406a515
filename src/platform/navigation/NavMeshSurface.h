#pragma once

#include "platform/core/Component.h"
#include "platform/navigation/NavMeshBuildSettings.h"

namespace sq {

class Reflector;

// The bake settings of the scene's navigation mesh. A loaded scene's mesh is
// baked as part of the load, so it is there in the scene's first frame; a
// source enabled or disabled during play is baked on a worker thread and in
// place a few frames later. Without any surface the world bakes with default
// settings; with several, the first enabled one counts.
class NavMeshSurface final : public Component {
public:
    static void Reflect(Reflector& r);

    float agentRadius = 0.5f;     // m
    float agentHeight = 2.0f;     // m
    float agentClimb = 0.4f;      // m
    float agentMaxSlope = 45.0f;  // degrees
    float cellSize = 1.0f / 6;    // m
    float cellHeight = 0.1f;      // m

    NavMeshBuildSettings settings() const;

    // Bakes now from every enabled source with these settings, and puts the
    // agents back on the new mesh where they stand.
    void BuildNavMesh();

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace sq
