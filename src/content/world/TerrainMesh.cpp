/*
 * Turns the ground's height fractions into a coloured mesh in metres and hands it to the drawn
 * object's MeshFilter.
 */
#include "content/world/TerrainMesh.h"

#include "platform/core/Assets.h"
#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshFilter.h"

namespace sq {

void TerrainMesh::Build(GameObject& drawn, const std::string& name, const std::vector<float>& samples,
                        int resolution, float cellSize, float height, Color low, Color high, Color steep)
{
    auto* filter = drawn.GetComponent<MeshFilter>();
    if (!filter) {
        Debug::LogWarning("The ground's drawn terrain has no MeshFilter", &drawn);
        return;
    }
    Mesh* mesh = Assets::Named<Mesh>(name);
    // A sample of 0.25 at a height of 16 becomes 4 m. The lowest possible ground is therefore 0
    // here, not -floorDepth, and WorldTerrain lowers the drawn object to make up for it.
    std::vector<float> metres(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        metres[i] = samples[i] * height;
    TerrainPalette palette;
    palette.low = low;
    palette.high = high;
    palette.steep = steep;
    MeshBuilder::Terrain(*mesh, metres, resolution, resolution, cellSize, palette);
    filter->setSharedMesh(mesh);
}

}  // namespace sq
