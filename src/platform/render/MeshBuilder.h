#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/Vector3.h"

namespace sq {

class Mesh;

// Colours of a height-field terrain: grass from low to high ground, and
// earth or rock where the slope is steep.
struct TerrainPalette {
    Color low{0.373f, 0.659f, 0.290f, 1};    // flat ground at the lowest height
    Color high{0.243f, 0.498f, 0.212f, 1};   // flat ground at the highest height
    Color steep{0.541f, 0.416f, 0.271f, 1};  // ground at or past `steepSlope`
    float gentleSlope = 20;                  // degrees: below it, no steep colour
    float steepSlope = 40;                   // degrees: from it, all steep colour
};

// Builds the primitive shapes the game draws, centred on the origin, into a
// mesh (its old contents are replaced). Cylinders, cones and capsules stand on
// the y axis. Every builder gives normals and texture coordinates; vertex
// colours are white except on terrain.
class MeshBuilder {
public:
    static void Box(Mesh& mesh, Vector3 size);
    static void Sphere(Mesh& mesh, float radius, int segments = 24, int rings = 16);
    // `height` is the whole length, caps included (at least 2 * radius).
    static void Capsule(Mesh& mesh, float radius, float height, int segments = 24, int rings = 8);
    static void Cylinder(Mesh& mesh, float radius, float height, int segments = 24);
    static void Cone(Mesh& mesh, float radius, float height, int segments = 24);
    // A flat rectangle in the xz plane facing up, `divisions` cells a side.
    static void Plane(Mesh& mesh, float width, float depth, int divisions = 1);
    // A grid of `columns` x `rows` heights (metres, row-major, x fastest)
    // `cellSize` metres apart, centred on the origin, coloured by height and
    // slope. Fewer than 2 x 2 heights give an empty mesh.
    static void Terrain(Mesh& mesh, const std::vector<float>& heights, int columns, int rows, float cellSize,
                        const TerrainPalette& palette = {});
    // Rolling ground from seeded noise: `size` x and z extents, y the height range.
    static void Hills(Mesh& mesh, Vector3 size, int divisions, uint32_t seed, const TerrainPalette& palette = {});
    // A smooth closed tube through `centres` with a radius per centre, `sides`
    // around, `subdivisions` rings per span; the ends are capped to a point.
    // Writes in place: a mesh that already has the right sizes allocates nothing.
    static void Tube(Mesh& mesh, const std::vector<Vector3>& centres, const std::vector<float>& radii, int sides,
                     int subdivisions);
};

}  // namespace sq
