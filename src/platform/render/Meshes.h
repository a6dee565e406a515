#pragma once

#include <string_view>

namespace sq {

class Mesh;
struct ProceduralMesh;

// The run's meshes by name, as scene files write them ("mesh": "sphere"):
//   "box" or "cube" (1 m), "sphere" (1 m across), "capsule" and "cylinder"
//   (1 m across, 2 m tall), "cone" (1 m across and tall), "plane" (10 m a side);
//   "models/NAME.obj": a file under the assets folder, read once;
//   any other name: a mesh that game code or a content generator fills in.
// Meshes live for the run and are shared: identical names and parameters give
// one mesh, which lets the renderer batch what repeats.
class Meshes {
public:
    // The mesh of that name (made on first use), or null for an empty name or
    // a file path that leaves the assets folder.
    static Mesh* Find(std::string_view name);
    // The shared mesh for those parameters, built on first use; null for MeshShape::None.
    static Mesh* Generate(const ProceduralMesh& parameters);
    // Builds into a mesh of one's own.
    static void Build(const ProceduralMesh& parameters, Mesh& into);
};

}  // namespace sq
