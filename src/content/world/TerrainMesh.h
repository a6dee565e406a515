#pragma once

#include <string>
#include <vector>

#include "platform/core/Color.h"

namespace sq {

class GameObject;

// The drawn side of a level's ground, kept apart from its physical side.
class TerrainMesh {
public:
    // Builds the mesh named `name` from `samples` (fractions of `height`,
    // `resolution` a side, `cellSize` metres apart) coloured by height and
    // slope, and hands it to the MeshFilter of `drawn`. Logs and does nothing
    // when `drawn` has no MeshFilter.
    static void Build(GameObject& drawn, const std::string& name, const std::vector<float>& samples,
                      int resolution, float cellSize, float height, Color low, Color high, Color steep);
};

}  // namespace sq
