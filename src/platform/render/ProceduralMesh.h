#pragma once

#include <cstdint>
#include <string>

#include "platform/core/Color.h"
#include "platform/core/Vector3.h"

namespace sq {

class EnumReflector;
class Reflector;

enum class MeshShape : int32_t { None, Box, Sphere, Capsule, Cylinder, Cone, Plane, Hills };
void ReflectEnum(EnumReflector& r, MeshShape*);

// A generated mesh as a scene file writes it: a shape and its measures. Every
// shape fits the box `size` (metres): a box is that box; a sphere's diameter
// is size.x; capsules, cylinders and cones have diameter size.x and height
// size.y; a plane and hills span size.x by size.z, hills rising up to size.y.
struct ProceduralMesh {
    MeshShape shape = MeshShape::None;
    Vector3 size{1, 1, 1};
    int32_t segments = 24;  // around the axis; for planes and hills, cells a side
    int32_t rings = 16;     // spheres and capsules: from pole to pole
    int32_t seed = 0;       // hills: which landscape
    // Hills: grass from low to high ground and the colour of steep slopes.
    Color lowColor{0.373f, 0.659f, 0.290f, 1};
    Color highColor{0.243f, 0.498f, 0.212f, 1};
    Color steepColor{0.541f, 0.416f, 0.271f, 1};

    static void Reflect(Reflector& r);

    // One text per distinct mesh: identical parameters share one mesh.
    std::string Key() const;
};

}  // namespace sq
