/*
 * Names the shape parameters for reflection and writes them as a text key, under which
 * Meshes::Generate finds or creates the shared mesh.
 */
#include "platform/render/ProceduralMesh.h"

#include <cstdio>

#include "platform/reflect/TypeInfo.h"

namespace sq {

void ReflectEnum(EnumReflector& r, MeshShape*)
{
    r.Value("None", MeshShape::None);
    r.Value("Box", MeshShape::Box);
    r.Value("Sphere", MeshShape::Sphere);
    r.Value("Capsule", MeshShape::Capsule);
    r.Value("Cylinder", MeshShape::Cylinder);
    r.Value("Cone", MeshShape::Cone);
    r.Value("Plane", MeshShape::Plane);
    r.Value("Hills", MeshShape::Hills);
}

void ProceduralMesh::Reflect(Reflector& r)
{
    r.Field("shape", &ProceduralMesh::shape);
    r.Field("size", &ProceduralMesh::size);
    r.Field("segments", &ProceduralMesh::segments);
    r.Field("rings", &ProceduralMesh::rings);
    r.Field("seed", &ProceduralMesh::seed);
    r.Field("lowColor", &ProceduralMesh::lowColor);
    r.Field("highColor", &ProceduralMesh::highColor);
    r.Field("steepColor", &ProceduralMesh::steepColor);
}

std::string ProceduralMesh::Key() const
{
    char buf[256];
    // Nine significant digits tell any two different float values apart, so sizes that differ even
    // slightly get separate meshes. A default-sized box gives "#procedural 1 1 1 1 24 16 0".
    std::snprintf(buf, sizeof buf, "#procedural %d %.9g %.9g %.9g %d %d %d", static_cast<int>(shape), size.x,
                  size.y, size.z, segments, rings, seed);
    std::string key = buf;
    if (shape == MeshShape::Hills) {
        // Other shapes ignore these colours, so they share a mesh whatever the fields hold. Alpha
        // is not written: hills that differ only in alpha get the same key.
        for (const Color& c : {lowColor, highColor, steepColor}) {
            std::snprintf(buf, sizeof buf, " %.6g,%.6g,%.6g", c.r, c.g, c.b);
            key += buf;
        }
    }
    return key;
}

}  // namespace sq
