/*
 * Turns an object's box, height grid or triangle list into world-space triangles for the
 * navigation bake. A source is on the world's list while enabled, and a bake passes one shared
 * NavMeshGeometry through AppendGeometry of each listed source. Vertices of earlier sources may
 * already be in it, so triangle indices are counted from where this source's own vertices begin.
 * Box faces are wound one triangle at a time by AddFacing, while grids and meshes take a single
 * flip decision from Mirrors.
 */
#include "platform/navigation/NavMeshSource.h"

#include <cmath>
#include <string>

#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/navigation/NavMeshGeometry.h"
#include "platform/navigation/NavigationWorld.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

void ReflectEnum(EnumReflector& r, NavMeshSourceShape*)
{
    r.Value("Box", NavMeshSourceShape::Box);
    r.Value("Terrain", NavMeshSourceShape::Terrain);
    r.Value("Mesh", NavMeshSourceShape::Mesh);
}

void NavMeshSource::Reflect(Reflector& r)
{
    r.Field("shape", &NavMeshSource::shape);
    r.Field("center", &NavMeshSource::center);
    r.Field("size", &NavMeshSource::size);
    r.Field("resolution", &NavMeshSource::resolution);
    r.Field("heights", &NavMeshSource::heights);
    r.Field("heightField", &NavMeshSource::heightField);
    r.Field("vertices", &NavMeshSource::vertices);
    r.Field("indices", &NavMeshSource::indices);
    r.Field("walkable", &NavMeshSource::walkable);
}

void NavMeshSource::OnEnable()
{
    // Only stores the pointer and marks the mesh out of date; the bake comes at the world's next
    // refresh, so sources enabled together share one.
    NavigationWorld::Get().AddSource(*this);
}

void NavMeshSource::OnDisable()
{
    // Existing() is null when no engine or navigation subsystem is there, and then there is no
    // list to leave.
    if (auto* world = NavigationWorld::Existing()) world->RemoveSource(*this);
}

namespace {

// Whether the object's world transform mirrors (an odd number of negative
// scales somewhere up the chain), which turns every triangle's winding over.
bool Mirrors(const Transform& t)
{
    const Vector3 x = t.TransformVector(Vector3::right());
    const Vector3 y = t.TransformVector(Vector3::up());
    const Vector3 z = t.TransformVector(Vector3::forward());
    // The sign of this triple product is the sign of the transform's determinant. Scale (-1, 1, 1)
    // gives x cross y = (0, 0, -1) and a dot of -1, so mirrored; (-1, -1, 1) gives +1, a mere half
    // turn. A zero scale gives 0 and counts as unmirrored.
    return Vector3::Dot(Vector3::Cross(x, y), z) < 0;
}

// Winding that faces `outward`: the order Recast reads as the face's front.
void AddFacing(NavMeshGeometry& out, int a, int b, int c, const Vector3& outward, bool walkable)
{
    const float* v = out.vertices.data();
    const Vector3 pa{v[3 * a], v[3 * a + 1], v[3 * a + 2]};
    const Vector3 pb{v[3 * b], v[3 * b + 1], v[3 * b + 2]};
    const Vector3 pc{v[3 * c], v[3 * c + 1], v[3 * c + 2]};
    // A negative dot means the order a, b, c faces inward, and swapping two corners turns it. On
    // an untransformed unit box the top's (2, 3, 7) has edges (1, 0, 0) and (1, 0, 1), whose cross
    // product is (0, -1, 0); against up that is -1, so (2, 7, 3) is stored.
    if (Vector3::Dot(Vector3::Cross(pb - pa, pc - pa), outward) < 0) {
        out.AddTriangle(a, c, b, walkable);
    } else {
        out.AddTriangle(a, b, c, walkable);
    }
}

}  // namespace

void NavMeshSource::AppendGeometry(NavMeshGeometry& out) const
{
    if (!attached()) return;
    const Transform& t = transform();
    const std::string where = "NavMeshSource on \"" + gameObject().name + "\": ";

    switch (shape) {
        case NavMeshSourceShape::Box: {
            // A negative size must not swap the corners: bit 0 would then mean -x, and the axes in
            // the face table would point into the box.
            const Vector3 half{std::fabs(size.x) * 0.5f, std::fabs(size.y) * 0.5f, std::fabs(size.z) * 0.5f};
            int corner[8];
            for (int i = 0; i < 8; ++i) {
                const Vector3 local{center.x + ((i & 1) ? half.x : -half.x),
                                    center.y + ((i & 2) ? half.y : -half.y),
                                    center.z + ((i & 4) ? half.z : -half.z)};
                corner[i] = out.AddVertex(t.TransformPoint(local));
            }
            // Each face by its four corners (bit 0: +x, bit 1: +y, bit 2: +z) in a
            // cycle, and its outward axis; the winding is settled in world space,
            // so any rotation or mirroring of the box comes out right.
            struct Face {
                int a, b, c, d;
                Vector3 axis;
            };
            const Face faces[6] = {{0, 2, 6, 4, Vector3::left()}, {1, 5, 7, 3, Vector3::right()},
                                   {0, 4, 5, 1, Vector3::down()}, {2, 3, 7, 6, Vector3::up()},
                                   {0, 1, 3, 2, Vector3::back()}, {4, 6, 7, 5, Vector3::forward()}};
            for (const Face& f : faces) {
                // The local axis carried through the transform keeps a positive
                // dot with the face's true normal, even for a flat box.
                const Vector3 outward = t.TransformVector(f.axis);
                AddFacing(out, corner[f.a], corner[f.b], corner[f.c], outward, walkable);
                AddFacing(out, corner[f.a], corner[f.c], corner[f.d], outward, walkable);
            }
            break;
        }
        case NavMeshSourceShape::Terrain: {
            const HeightField* field = heightField.get();
            const int n = field ? field->resolution() : resolution;
            // From here on `heights` and `size` hide the members and mean the chosen data;
            // `center` is still the component's own.
            const std::vector<float>& heights = field ? field->heights() : this->heights;
            const Vector3 size = field ? field->size() : this->size;
            // One sample would make the steps below divide by n - 1 = 0. Nothing has been appended
            // yet, so returning leaves `out` as it was.
            if (n < 2) {
                Debug::LogWarning(
                    where + "terrain resolution " + std::to_string(n) + " is below 2; it is left out", this);
                return;
            }
            const size_t expected = static_cast<size_t>(n) * static_cast<size_t>(n);
            if (heights.size() != expected) {
                Debug::LogWarning(where + "terrain has " + std::to_string(heights.size()) +
                                      " heights where " + std::to_string(expected) +
                                      " are needed; missing ones are taken as 0",
                                  this);
            }
            const bool flip = Mirrors(t);
            // n samples have n - 1 gaps: 5 samples over 100 m stand 25 m apart, the last one at
            // 100.
            const float stepX = size.x / static_cast<float>(n - 1);
            const float stepZ = size.z / static_cast<float>(n - 1);
            const int first = out.vertexCount();
            out.vertices.reserve(out.vertices.size() + expected * 3);
            for (int z = 0; z < n; ++z) {
                for (int x = 0; x < n; ++x) {
                    const size_t i = static_cast<size_t>(z) * static_cast<size_t>(n) + static_cast<size_t>(x);
                    float h = i < heights.size() ? heights[i] : 0.0f;
                    // A NaN or infinite height would otherwise spread through TransformPoint into
                    // the shared vertex list.
                    if (!std::isfinite(h)) h = 0;
                    const Vector3 local{center.x + stepX * static_cast<float>(x), center.y + h * size.y,
                                        center.z + stepZ * static_cast<float>(z)};
                    out.AddVertex(t.TransformPoint(local));
                }
            }
            // Clockwise seen from above: (x, z) -> (x, z+1) -> (x+1, z+1) faces up.
            for (int z = 0; z + 1 < n; ++z) {
                for (int x = 0; x + 1 < n; ++x) {
                    // With n = 3 and first = 10, the cell x = 1, z = 1 has v00 = 14, v10 = 15, v01
                    // = 17 and v11 = 18, the grid's last vertex.
                    const int v00 = first + z * n + x;
                    const int v10 = v00 + 1;
                    const int v01 = v00 + n;
                    const int v11 = v01 + 1;
                    // Both branches cut the cell along v00-v11, so mirroring changes the winding
                    // but not the surface.
                    if (flip) {
                        out.AddTriangle(v00, v11, v01, walkable);
                        out.AddTriangle(v00, v10, v11, walkable);
                    } else {
                        out.AddTriangle(v00, v01, v11, walkable);
                        out.AddTriangle(v00, v11, v10, walkable);
                    }
                }
            }
            break;
        }
        case NavMeshSourceShape::Mesh: {
            if (indices.size() % 3 != 0) {
                Debug::LogWarning(where + "mesh has " + std::to_string(indices.size()) +
                                      " indices, not a whole number of triangles; the last one is left out",
                                  this);
            }
            const bool flip = Mirrors(t);
            const int first = out.vertexCount();
            for (const Vector3& v : vertices)
                out.AddVertex(t.TransformPoint(v + center));
            const auto count = static_cast<int32_t>(vertices.size());
            bool reported = false;
            // Stops short of an incomplete triple: with 7 indices i takes 0 and 3, and the seventh
            // index is not read.
            for (size_t i = 0; i + 2 < indices.size(); i += 3) {
                const int32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
                // Indices are checked against this source's own count, because `first` is added
                // afterwards: with 4 vertices, index 4 could name the first vertex of the next
                // source.
                if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) {
                    if (!reported) {
                        Debug::LogWarning(where + "mesh triangle " + std::to_string(i / 3) +
                                              " uses a vertex out of range (" + std::to_string(count) +
                                              " vertices); bad triangles are left out",
                                          this);
                        reported = true;
                    }
                    continue;
                }
                if (flip) {
                    out.AddTriangle(first + a, first + c, first + b, walkable);
                } else {
                    out.AddTriangle(first + a, first + b, first + c, walkable);
                }
            }
            break;
        }
        // The enum is a plain int32_t underneath, so it can hold a number that none of the cases
        // name.
        default:
            Debug::LogWarning(
                where + "unknown shape " + std::to_string(static_cast<int>(shape)) + "; it is left out",
                this);
            break;
    }
}

}  // namespace sq
