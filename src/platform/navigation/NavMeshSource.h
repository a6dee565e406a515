#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/HeightField.h"
#include "platform/core/Ref.h"
#include "platform/core/Vector3.h"

namespace sq {

class EnumReflector;
class Reflector;
struct NavMeshGeometry;

enum class NavMeshSourceShape : int32_t { Box, Terrain, Mesh };
void ReflectEnum(EnumReflector& r, NavMeshSourceShape*);

// Marks its object's geometry as static input of the navigation mesh: ground
// to walk on, or an obstacle to walk around. Shapes are in the object's local
// space; the world transform is applied when the mesh is baked. Enabling or
// disabling a source during play re-bakes the tiles it touches on a worker
// thread, in place a few frames later; moving one does not (static
// geometry), NavMeshSurface::BuildNavMesh() does.
class NavMeshSource final : public Component {
public:
    static void Reflect(Reflector& r);

    NavMeshSourceShape shape = NavMeshSourceShape::Box;
    // Box: the box's centre. Terrain and Mesh: an offset added to every vertex.
    Vector3 center = Vector3::zero();
    // Box: its full extent (m). Terrain: width (x), height of a sample of 1 (y), length (z).
    Vector3 size = Vector3::one();
    // Terrain: samples per side (at least 2), and resolution x resolution
    // heights in 0..1, row by row along +z, each row along +x; the grid spans
    // [0, size.x] x [0, size.z] from the object's origin.
    int32_t resolution = 0;
    std::vector<float> heights;
    // Terrain: the shared asset the terrain collider reads; when set it takes
    // the place of `size`, `resolution` and `heights`.
    Ref<HeightField> heightField;
    // Mesh: local vertices and three indices per triangle; walkable faces run
    // clockwise seen from above.
    std::vector<Vector3> vertices;
    std::vector<int32_t> indices;
    // False for geometry that blocks agents but never carries them (a crate
    // whose top must not become an island of the mesh).
    bool walkable = true;

    // Appends this source's triangles in world space. Damaged data (a height
    // list of the wrong length, an index out of range) is logged and the part
    // that is sound is still used.
    void AppendGeometry(NavMeshGeometry& out) const;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace sq
