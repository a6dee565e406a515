/*
 * Fills a mesh with simple solids, flat grids, terrain and tubes, writing positions, normals,
 * texture coordinates and indices together. Most shapes start with Begin, append through Add, Tri
 * and Quad, and end with MarkChanged, so the renderer sees the result and the bounds fit it. Round
 * solids pass a profile to Lathe and close flat ends with Disc, while Hills makes heights from
 * noise and leaves the surface to Terrain. Tube instead sizes the arrays up front and writes
 * vertices by position. Triangles are wound so that (b - a) x (c - a) points out of the front.
 */
#include "platform/render/MeshBuilder.h"

#include <stb/stb_perlin.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Mathf.h"
#include "platform/render/Mesh.h"

namespace sq {

namespace {

constexpr float kTau = 2 * Mathf::PI;

// Empties the geometry but not the bone data or sub-meshes, and leaves the version alone until the
// shape calls MarkChanged.
void Begin(Mesh& mesh)
{
    mesh.vertices.clear();
    mesh.normals.clear();
    mesh.colors.clear();
    mesh.uv.clear();
    mesh.triangles.clear();
}

// Returns the new vertex's index for use in Tri and Quad. Colours are not added here, so a shape
// that wants them pushes one per call itself, as Terrain does.
uint32_t Add(Mesh& mesh, Vector3 p, Vector3 n, Vector2 t)
{
    mesh.vertices.push_back(p);
    mesh.normals.push_back(n);
    mesh.uv.push_back(t);
    return static_cast<uint32_t>(mesh.vertices.size() - 1);
}

void Tri(Mesh& mesh, uint32_t a, uint32_t b, uint32_t c)
{
    mesh.triangles.push_back(a);
    mesh.triangles.push_back(b);
    mesh.triangles.push_back(c);
}

// Two triangles a-b-c, a-c-d of a quad whose edge cross product
// (b - a) x (c - a) points out of its front.
void Quad(Mesh& mesh, uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    Tri(mesh, a, b, c);
    Tri(mesh, a, c, d);
}

// A surface of revolution around y: `profile(i)` gives ring i's radius,
// height and the outward normal's (radial, vertical) parts.
template <class Profile>
void Lathe(Mesh& mesh, int segments, int rings, Profile profile)
{
    // Indices count from here, so the surface can follow vertices already in the mesh.
    const uint32_t base = static_cast<uint32_t>(mesh.vertices.size());
    for (int i = 0; i <= rings; ++i) {
        float radius, y, nr, ny;
        profile(i, radius, y, nr, ny);
        // The last column repeats the first position with u = 1 instead of 0; sharing one vertex
        // would squeeze the whole texture backwards into the last segment.
        for (int s = 0; s <= segments; ++s) {
            const float a = kTau * static_cast<float>(s) / static_cast<float>(segments);
            const float cx = std::sin(a), cz = std::cos(a);
            Add(mesh, {cx * radius, y, cz * radius}, Vector3{cx * nr, ny, cz * nr}.normalized(),
                {static_cast<float>(s) / static_cast<float>(segments), static_cast<float>(i) / static_cast<float>(rings)});
        }
    }
    // Each ring holds segments + 1 vertices. With 3 segments and base 0, ring 1, segment 2 starts
    // at 1 * 4 + 2 = 6 and makes the quad 6, 7, 11, 10.
    const uint32_t stride = static_cast<uint32_t>(segments + 1);
    for (int i = 0; i < rings; ++i) {
        for (int s = 0; s < segments; ++s) {
            const uint32_t a = base + static_cast<uint32_t>(i) * stride + static_cast<uint32_t>(s);
            // Rings climb in y and segments turn from +z towards +x: this order faces out.
            Quad(mesh, a, a + 1, a + stride + 1, a + stride);
        }
    }
}

// A flat disc at height y facing up (+1) or down (-1).
void Disc(Mesh& mesh, float radius, float y, float facing, int segments)
{
    // The disc has its own rim vertices even where it meets a wall, because the normals differ
    // there and the edge should look sharp. `facing` is used as the normal's y, so it has to be
    // exactly 1 or -1.
    const uint32_t centre = Add(mesh, {0, y, 0}, {0, facing, 0}, {0.5f, 0.5f});
    const uint32_t first = static_cast<uint32_t>(mesh.vertices.size());
    for (int s = 0; s <= segments; ++s) {
        const float a = kTau * static_cast<float>(s) / static_cast<float>(segments);
        Add(mesh, {std::sin(a) * radius, y, std::cos(a) * radius}, {0, facing, 0},
            {0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a)});
    }
    for (int s = 0; s < segments; ++s) {
        const uint32_t a = first + static_cast<uint32_t>(s);
        // The rim turns from +z towards +x, and z cross x is +y, so the plain order faces up and
        // the swapped one down.
        if (facing > 0) {
            Tri(mesh, centre, a, a + 1);
        } else {
            Tri(mesh, centre, a + 1, a);
        }
    }
}

int AtLeast(int v, int lo)
{
    return v < lo ? lo : v;
}

// Blends by height first, then towards the steep colour by slope. With a gentle slope of 20 and a
// steep one of 40, a slope of 30 gives t = 0.5.
Color TerrainColor(const TerrainPalette& p, float height01, float slopeDegrees)
{
    const Color flat = Color::Lerp(p.low, p.high, height01);
    const float span = p.steepSlope - p.gentleSlope;
    // When the two limits meet or cross, the blend becomes a hard step at steepSlope, which avoids
    // dividing by zero.
    const float t = span > 0 ? (slopeDegrees - p.gentleSlope) / span : (slopeDegrees >= p.steepSlope ? 1.0f : 0.0f);
    return Color::Lerp(flat, p.steep, Mathf::Clamp01(t));
}

}  // namespace

// Every face gets four vertices of its own, 24 in all, since a shared corner could hold only one
// of the three normals that meet there.
void MeshBuilder::Box(Mesh& mesh, Vector3 size)
{
    Begin(mesh);
    const Vector3 h = size * 0.5f;
    // Each face: its normal and two edge directions with u x v = normal.
    const Vector3 faces[6][3] = {
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    };
    for (const auto& f : faces) {
        const Vector3 n = f[0], u = f[1], v = f[2];
        // For size (2, 4, 6), h is (1, 2, 3); the +x face then has its centre at (1, 0, 0) and its
        // first corner at (1, -2, 3).
        const Vector3 c = Vector3::Scale(n, h);
        const Vector3 du = Vector3::Scale(u, h), dv = Vector3::Scale(v, h);
        const uint32_t a = Add(mesh, c - du - dv, n, {0, 0});
        const uint32_t b = Add(mesh, c + du - dv, n, {1, 0});
        const uint32_t cc = Add(mesh, c + du + dv, n, {1, 1});
        const uint32_t d = Add(mesh, c - du + dv, n, {0, 1});
        Quad(mesh, a, b, cc, d);
    }
    mesh.MarkChanged();
}

void MeshBuilder::Sphere(Mesh& mesh, float radius, int segments, int rings)
{
    Begin(mesh);
    // Fewer than three segments would enclose no volume.
    segments = AtLeast(segments, 3);
    rings = AtLeast(rings, 2);
    Lathe(mesh, segments, rings, [&](int i, float& r, float& y, float& nr, float& ny) {
        // phi climbs from -90 to 90 degrees, bottom pole to top, as Lathe's winding needs. With 2
        // rings the rows lie at -90, 0 and 90.
        const float phi = Mathf::PI * (static_cast<float>(i) / static_cast<float>(rings) - 0.5f);
        nr = std::cos(phi);
        ny = std::sin(phi);
        r = radius * nr;
        y = radius * ny;
    });
    mesh.MarkChanged();
}

// `height` is measured over both round ends: height 2 and radius 0.5 give half = 0.5 and tips at y
// = -1 and 1. A height below twice the radius leaves half at 0, and the shape is a sphere of that
// radius.
void MeshBuilder::Capsule(Mesh& mesh, float radius, float height, int segments, int rings)
{
    Begin(mesh);
    segments = AtLeast(segments, 3);
    rings = AtLeast(rings, 1);
    const float half = std::max(height * 0.5f - radius, 0.0f);
    // Two hemispheres of `rings` rings each, joined by one straight band.
    const int total = rings * 2 + 1;
    Lathe(mesh, segments, total, [&](int i, float& r, float& y, float& nr, float& ny) {
        const bool top = i > rings;
        // The equator is used twice, once at -half and once at +half, which makes the straight
        // band. With rings = 2, i from 0 to 5 gives k = 0, 1, 2, 2, 3, 4.
        const int k = top ? i - 1 : i;
        const float phi = Mathf::PI * (static_cast<float>(k) / static_cast<float>(rings * 2) - 0.5f);
        nr = std::cos(phi);
        ny = std::sin(phi);
        r = radius * nr;
        y = radius * ny + (top ? half : -half);
    });
    mesh.MarkChanged();
}

void MeshBuilder::Cylinder(Mesh& mesh, float radius, float height, int segments)
{
    Begin(mesh);
    segments = AtLeast(segments, 3);
    const float h = height * 0.5f;
    // The wall is a single band with level normals; the ends are separate discs, so the rims stay
    // sharp.
    Lathe(mesh, segments, 1, [&](int i, float& r, float& y, float& nr, float& ny) {
        r = radius;
        y = i == 0 ? -h : h;
        nr = 1;
        ny = 0;
    });
    Disc(mesh, radius, h, 1, segments);
    Disc(mesh, radius, -h, -1, segments);
    mesh.MarkChanged();
}

void MeshBuilder::Cone(Mesh& mesh, float radius, float height, int segments)
{
    Begin(mesh);
    segments = AtLeast(segments, 3);
    const float h = height * 0.5f;
    const float slant = std::sqrt(radius * radius + height * height);
    // The normal is at right angles to the sloping side. Radius 3 and height 4 give a slant of 5
    // and a normal of 0.8 outwards and 0.6 up. A cone with no size falls back to a level normal.
    const float nr = slant > 0 ? height / slant : 1, ny = slant > 0 ? radius / slant : 0;
    Lathe(mesh, segments, 1, [&](int i, float& r, float& y, float& outNr, float& outNy) {
        // The tip is a ring of radius 0 and not one vertex, so each segment keeps its own normal
        // there.
        r = i == 0 ? radius : 0;
        y = i == 0 ? -h : h;
        outNr = nr;
        outNy = ny;
    });
    Disc(mesh, radius, -h, -1, segments);
    mesh.MarkChanged();
}

void MeshBuilder::Plane(Mesh& mesh, float width, float depth, int divisions)
{
    Begin(mesh);
    divisions = AtLeast(divisions, 1);
    // One more vertex than cells along each side.
    const int n = divisions + 1;
    for (int z = 0; z < n; ++z) {
        for (int x = 0; x < n; ++x) {
            const float u = static_cast<float>(x) / static_cast<float>(divisions);
            const float v = static_cast<float>(z) / static_cast<float>(divisions);
            Add(mesh, {(u - 0.5f) * width, 0, (v - 0.5f) * depth}, Vector3::up(), {u, v});
        }
    }
    for (int z = 0; z < divisions; ++z) {
        for (int x = 0; x < divisions; ++x) {
            const uint32_t a = static_cast<uint32_t>(z * n + x);
            // Stepping along z before x makes the quad face up. With 2 divisions, n is 3 and the
            // cell at x = 1, z = 1 is 4, 7, 8, 5.
            Quad(mesh, a, a + static_cast<uint32_t>(n), a + static_cast<uint32_t>(n) + 1, a + 1);
        }
    }
    mesh.MarkChanged();
}

// `heights` is read row by row, x running fastest; entries past columns * rows are ignored. The
// grid is centred on the origin in x and z, while heights are used as they are.
void MeshBuilder::Terrain(Mesh& mesh, const std::vector<float>& heights, int columns, int rows, float cellSize,
                          const TerrainPalette& palette)
{
    Begin(mesh);
    // Two samples each way are the least that make a cell, and they keep columns - 1 and rows - 1
    // from being zero below. Bad input gives an empty mesh that is still marked as changed.
    if (columns < 2 || rows < 2 || heights.size() < static_cast<size_t>(columns) * static_cast<size_t>(rows)) {
        mesh.MarkChanged();
        return;
    }
    // Clamping lets the normals ask for neighbours beyond the border without reading outside the
    // array.
    auto at = [&](int x, int z) {
        x = std::clamp(x, 0, columns - 1);
        z = std::clamp(z, 0, rows - 1);
        return heights[static_cast<size_t>(z) * static_cast<size_t>(columns) + static_cast<size_t>(x)];
    };
    float lo = heights[0], hi = heights[0];
    for (size_t i = 0; i < static_cast<size_t>(columns) * static_cast<size_t>(rows); ++i) {
        lo = std::min(lo, heights[i]);
        hi = std::max(hi, heights[i]);
    }
    // Five columns with a cell size of 2 run from -4 to 4.
    const float ox = -0.5f * cellSize * static_cast<float>(columns - 1);
    const float oz = -0.5f * cellSize * static_cast<float>(rows - 1);
    for (int z = 0; z < rows; ++z) {
        for (int x = 0; x < columns; ++x) {
            // Central differences give the normal; its tilt from up is the slope.
            const float dx = (at(x + 1, z) - at(x - 1, z)) / (2 * cellSize);
            const float dz = (at(x, z + 1) - at(x, z - 1)) / (2 * cellSize);
            const Vector3 n = Vector3{-dx, 1, -dz}.normalized();
            // A rise of one metre per metre along x gives a slope of 45 degrees. The clamp guards
            // acos against a y that rounding has pushed just past 1.
            const float slope = std::acos(std::clamp(n.y, -1.0f, 1.0f)) * Mathf::Rad2Deg;
            const float h = at(x, z);
            Add(mesh, {ox + cellSize * static_cast<float>(x), h, oz + cellSize * static_cast<float>(z)}, n,
                {static_cast<float>(x) / static_cast<float>(columns - 1), static_cast<float>(z) / static_cast<float>(rows - 1)});
            // Heights are scaled to 0..1 between the lowest and highest sample; level ground has
            // no such range and takes 0, the palette's low colour.
            mesh.colors.push_back(TerrainColor(palette, hi > lo ? (h - lo) / (hi - lo) : 0.0f, slope));
        }
    }
    for (int z = 0; z + 1 < rows; ++z) {
        for (int x = 0; x + 1 < columns; ++x) {
            const uint32_t a = static_cast<uint32_t>(z * columns + x);
            const uint32_t c = static_cast<uint32_t>(columns);
            Quad(mesh, a, a + c, a + c + 1, a + 1);
        }
    }
    mesh.MarkChanged();
}

void MeshBuilder::Hills(Mesh& mesh, Vector3 size, int divisions, uint32_t seed, const TerrainPalette& palette)
{
    // The upper limit keeps the grid to 1025 x 1025 vertices.
    divisions = std::clamp(divisions, 1, 1024);
    const int n = divisions + 1;
    std::vector<float> heights(static_cast<size_t>(n) * static_cast<size_t>(n));
    // The seed picks a far-off window of the noise field, so each seed is its own landscape.
    const float sx = static_cast<float>(seed % 1024u) * 17.31f, sz = static_cast<float>((seed / 1024u) % 1024u) * 13.77f;
    const float cell = size.x / static_cast<float>(divisions);
    for (int z = 0; z < n; ++z) {
        for (int x = 0; x < n; ++x) {
            // pz runs up to size.z, not size.x, so the noise is sampled where the vertices lie
            // after the stretch and the hills are not stretched with them.
            const float px = static_cast<float>(x) * cell, pz = static_cast<float>(z) * cell * size.z / size.x;
            const float v = stb_perlin_fbm_noise3(px * 0.03f + sx, 0.5f, pz * 0.03f + sz, 2.0f, 0.5f, 4);
            // Noise of 0 lands at half of size.y, and 0.2 at 0.6 of it.
            heights[static_cast<size_t>(z * n + x)] = (v * 0.5f + 0.5f) * size.y;
        }
    }
    Terrain(mesh, heights, n, n, cell, palette);
    // Depth may differ from width: stretch z to fit.
    if (size.x > 0 && size.z != size.x) {
        for (Vector3& v : mesh.vertices) v.z *= size.z / size.x;
        // Terrain took the bounds from the square grid, so they are taken again after the move.
        mesh.MarkChanged();
    }
}

// Sweeps a circle along a smooth curve through `centres`. Each span between two centres is cut
// into `subdivisions` steps, and a vertex at either end closes the tube. Fewer than two centres
// give an empty mesh.
void MeshBuilder::Tube(Mesh& mesh, const std::vector<Vector3>& centres, const std::vector<float>& radii, int sides,
                       int subdivisions)
{
    const size_t points = centres.size();
    sides = AtLeast(sides, 3);
    subdivisions = AtLeast(subdivisions, 1);
    if (points < 2) {
        Begin(mesh);
        mesh.MarkChanged();
        return;
    }
    // Four centres with 3 subdivisions make 10 rings. With 6 sides each ring has 7 vertices, so
    // there are 72 vertices with the two caps, and 9 * 36 + 36 = 360 indices.
    const size_t rings = (points - 1) * static_cast<size_t>(subdivisions) + 1;
    const size_t ringVerts = static_cast<size_t>(sides) + 1;
    const size_t vertexCount = rings * ringVerts + 2;
    const size_t indexCount = (rings - 1) * static_cast<size_t>(sides) * 6 + 2 * static_cast<size_t>(sides) * 3;
    mesh.vertices.resize(vertexCount);
    mesh.normals.resize(vertexCount);
    mesh.uv.resize(vertexCount);
    mesh.colors.clear();
    const bool rebuildIndices = mesh.triangles.size() != indexCount;
    mesh.triangles.resize(indexCount);

    // Repeats the end centres, so the first and last spans also have the four points the curve
    // needs.
    auto point = [&](long i) { return centres[static_cast<size_t>(std::clamp<long>(i, 0, static_cast<long>(points) - 1))]; };
    // A list shorter than the centres carries its last radius on to the end; an empty one means
    // 0.1 throughout.
    auto radius = [&](size_t i) { return radii.empty() ? 0.1f : radii[std::min(i, radii.size() - 1)]; };

    // Catmull-Rom through the centres; the frame is carried along by the
    // smallest turn at each ring (parallel transport), so the tube never twists.
    Vector3 prevTangent = (point(1) - point(0)).normalized();
    // Any direction across the tube will do to start with. A nearly vertical tube uses right
    // instead of up, because the cross product of almost parallel vectors is close to zero.
    Vector3 normal = std::fabs(prevTangent.y) < 0.9f ? Vector3::Cross(prevTangent, Vector3::up()).normalized()
                                                      : Vector3::Cross(prevTangent, Vector3::right()).normalized();
    float length = 0;
    Vector3 last = point(0);
    for (size_t r = 0; r < rings; ++r) {
        // The last ring belongs to the last span at t = 1 and not to a span of its own: with 4
        // centres and 3 subdivisions, ring 9 gives span 2 and t = 1.
        const size_t span = std::min(r / static_cast<size_t>(subdivisions), points - 2);
        const float t = static_cast<float>(r - span * static_cast<size_t>(subdivisions)) / static_cast<float>(subdivisions);
        const long s = static_cast<long>(span);
        const Vector3 p0 = point(s - 1), p1 = point(s), p2 = point(s + 1), p3 = point(s + 2);
        const float t2 = t * t, t3 = t2 * t;
        // At t = 0 this gives p1 and at t = 1 it gives p2, so the tube passes through each centre.
        const Vector3 c = 0.5f * ((2 * p1) + (p2 - p0) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t2 +
                                  (3 * p1 - p0 - 3 * p2 + p3) * t3);
        // The derivative of the curve above; a change to one needs the same change to the other.
        Vector3 tangent = 0.5f * ((p2 - p0) + 2 * (2 * p0 - 5 * p1 + 4 * p2 - p3) * t + 3 * (3 * p1 - p0 - 3 * p2 + p3) * t2);
        // Where centres coincide the curve may have no direction, and the previous ring's is kept.
        tangent = tangent.sqrMagnitude() > 1e-12f ? tangent.normalized() : prevTangent;
        normal = Vector3::ProjectOnPlane(normal, tangent);
        normal = normal.sqrMagnitude() > 1e-12f ? normal.normalized() : Vector3::Cross(tangent, Vector3::up()).normalized();
        // The order of this product sets which way the ring turns, and the winding of the sides
        // and caps depends on it.
        const Vector3 binormal = Vector3::Cross(tangent, normal);
        prevTangent = tangent;
        length += Vector3::Distance(c, last);
        last = c;
        // The radius changes evenly along the span: from 1 to 2, t = 0.5 gives 1.5.
        const float rad = radius(span) + (radius(span + 1) - radius(span)) * t;
        for (size_t k = 0; k < ringVerts; ++k) {
            const float a = kTau * static_cast<float>(k) / static_cast<float>(sides);
            const Vector3 dir = normal * std::cos(a) + binormal * std::sin(a);
            const size_t v = r * ringVerts + k;
            mesh.vertices[v] = c + dir * rad;
            mesh.normals[v] = dir;
            // v is the distance along the tube in the centres' units, not 0..1, so a texture keeps
            // its scale on a longer tube.
            mesh.uv[v] = {static_cast<float>(k) / static_cast<float>(sides), length};
        }
    }
    // The end points close the tube: a cap vertex on each end centre.
    const size_t capA = rings * ringVerts, capB = capA + 1;
    // The caps reuse the side vertices for their rims; just these two centre vertices have normals
    // along the axis.
    mesh.vertices[capA] = point(0);
    mesh.normals[capA] = -(point(1) - point(0)).normalized();
    mesh.uv[capA] = {0.5f, 0};
    mesh.vertices[capB] = point(static_cast<long>(points) - 1);
    mesh.normals[capB] = (point(static_cast<long>(points) - 1) - point(static_cast<long>(points) - 2)).normalized();
    mesh.uv[capB] = {0.5f, length};

    if (rebuildIndices) {
        size_t i = 0;
        auto tri = [&](size_t a, size_t b, size_t c) {
            mesh.triangles[i++] = static_cast<uint32_t>(a);
            mesh.triangles[i++] = static_cast<uint32_t>(b);
            mesh.triangles[i++] = static_cast<uint32_t>(c);
        };
        for (size_t r = 0; r + 1 < rings; ++r) {
            for (size_t k = 0; k < static_cast<size_t>(sides); ++k) {
                const size_t a = r * ringVerts + k;
                tri(a, a + 1, a + ringVerts + 1);
                tri(a, a + ringVerts + 1, a + ringVerts);
            }
        }
        const size_t lastRing = (rings - 1) * ringVerts;
        for (size_t k = 0; k < static_cast<size_t>(sides); ++k) {
            // The first cap looks back along the curve and the last one forward, so their rims run
            // in opposite orders.
            tri(capA, k + 1, k);
            tri(capB, lastRing + k, lastRing + k + 1);
        }
    }
    mesh.MarkChanged();
}

}  // namespace sq
