/*
 * Resolves mesh names and shape parameters to shared meshes. Find and Generate both ask the asset
 * library for a named mesh, fill it only while it is still untouched, and return it. Built-in
 * names become a ProceduralMesh and go through the same Build as scene parameters, which clamps
 * the counts before it calls MeshBuilder.
 */
#include "platform/render/Meshes.h"

#include <algorithm>
#include <string>

#include "platform/core/Assets.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/render/AssetPath.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/ProceduralMesh.h"

namespace sq {

namespace {

bool EndsWith(std::string_view s, std::string_view suffix)
{
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// A mesh from the library that nothing has filled in yet.
bool Unfilled(const Mesh& m)
{
    // The version test keeps a mesh that is empty but already past version 1 from being filled
    // again.
    return m.vertices.empty() && m.version() == 1;
}

bool BuildPrimitive(std::string_view name, Mesh& mesh)
{
    ProceduralMesh p;
    if (name == "box" || name == "cube") {
        p.shape = MeshShape::Box;
    } else if (name == "sphere") {
        p.shape = MeshShape::Sphere;
    } else if (name == "capsule") {
        p.shape = MeshShape::Capsule;
        p.size = {1, 2, 1};
    } else if (name == "cylinder") {
        p.shape = MeshShape::Cylinder;
        p.size = {1, 2, 1};
    } else if (name == "cone") {
        p.shape = MeshShape::Cone;
    } else if (name == "plane") {
        p.shape = MeshShape::Plane;
        p.size = {10, 0, 10};
        p.segments = 10;
    } else {
        return false;
    }
    Meshes::Build(p, mesh);
    return true;
}

}  // namespace

Mesh* Meshes::Find(std::string_view name)
{
    if (name.empty()) return nullptr;
    const bool file = EndsWith(name, ".obj");
    // Checked before the library is asked, so a refused path leaves no mesh behind under its name.
    if (file && !IsAssetRelativePath(name)) {
        Debug::LogError("Mesh \"" + std::string(name) + "\" refused: a mesh file is a path inside the assets folder");
        return nullptr;
    }
    Mesh* mesh = Assets::Named<Mesh>(name);
    if (!Unfilled(*mesh)) return mesh;
    if (file) {
        Engine* engine = Engine::currentOrNull();
        const std::string dir = engine ? engine->options().assetsDir : std::string("assets");
        mesh->LoadObj(dir + "/" + std::string(name));
    } else {
        // An unknown name gives false here, and the mesh is returned still empty for other code to
        // fill.
        BuildPrimitive(name, *mesh);
    }
    return mesh;
}

Mesh* Meshes::Generate(const ProceduralMesh& parameters)
{
    if (parameters.shape == MeshShape::None) return nullptr;
    Mesh* mesh = Assets::Named<Mesh>(parameters.Key());
    if (Unfilled(*mesh)) Build(parameters, *mesh);
    return mesh;
}

void Meshes::Build(const ProceduralMesh& p, Mesh& into)
{
    // Counts past these add nothing visible and could exhaust memory.
    const int segments = std::clamp(p.segments, 3, 256);
    const int rings = std::clamp(p.rings, 2, 256);
    // Round shapes take their width from size.x alone; size.z has no effect on them.
    const float radius = p.size.x * 0.5f;
    switch (p.shape) {
    case MeshShape::None:
        into.Clear();
        break;
    case MeshShape::Box:
        MeshBuilder::Box(into, p.size);
        break;
    case MeshShape::Sphere:
        MeshBuilder::Sphere(into, radius, segments, rings);
        break;
    case MeshShape::Capsule:
        // The ring count runs from pole to pole and is halved for the builder: 16 becomes 8, and
        // the clamped minimum of 2 becomes 1.
        MeshBuilder::Capsule(into, radius, p.size.y, segments, std::max(rings / 2, 1));
        break;
    case MeshShape::Cylinder:
        MeshBuilder::Cylinder(into, radius, p.size.y, segments);
        break;
    case MeshShape::Cone:
        MeshBuilder::Cone(into, radius, p.size.y, segments);
        break;
    case MeshShape::Plane:
        // Clamped from the raw count, because a plane may have a single cell a side while
        // `segments` above is at least 3.
        MeshBuilder::Plane(into, p.size.x, p.size.z, std::clamp(p.segments, 1, 256));
        break;
    case MeshShape::Hills: {
        TerrainPalette palette;
        palette.low = p.lowColor;
        palette.high = p.highColor;
        palette.steep = p.steepColor;
        // A negative seed wraps to a large unsigned one: -1 becomes 4294967295.
        MeshBuilder::Hills(into, p.size, std::clamp(p.segments, 1, 512), static_cast<uint32_t>(p.seed), palette);
        break;
    }
    }
}

}  // namespace sq
