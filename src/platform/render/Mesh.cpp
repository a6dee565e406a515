/*
 * Keeps a triangle mesh's derived data in step with its public arrays, checks those arrays, and
 * fills them from Wavefront OBJ text. Code that edits the arrays directly calls MarkChanged
 * afterwards, which moves the version on and rebuilds the overall and per-bone boxes. LoadObj
 * reads a whole file and hands it to ParseObj, which gathers the file's attributes in local lists
 * and copies them out corner by corner. A load that fails goes through Clear, so the caller is
 * left with an empty mesh instead of a half-built one.
 */
#include "platform/render/Mesh.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/core/Debug.h"
#include "platform/render/RenderSystem.h"

namespace sq {

// With no render system running there are no uploads to drop, so a mesh may be destroyed after it.
Mesh::~Mesh()
{
    // The backend keeps uploads by the mesh's address: a mesh made later at the
    // same address, at the same version, would otherwise draw this one's triangles.
    if (RenderSystem* render = RenderSystem::currentOrNull()) render->ReleaseMesh(*this);
}

void Mesh::MarkChanged()
{
    ++version_;
    RecalculateBounds();
}

// Rebuilds the boxes from nothing, so they can shrink as well as grow. It does not move the
// version; MarkChanged does both.
void Mesh::RecalculateBounds()
{
    bounds_ = BoundingBox{};
    for (const Vector3& v : vertices) bounds_.Encapsulate(v);
    boneBounds_.clear();
    // Without one bone index per vertex there is nothing to group by, and boneBounds_ stays empty.
    if (boneIndices.size() != vertices.size()) return;
    uint32_t bones = static_cast<uint32_t>(bindposes.size());
    // Makes room for bones that have no bind pose: with 2 bind poses and a highest index of 4,
    // five boxes are made. Adding 1u widens the byte first, so index 255 gives 256 and not 0.
    for (uint8_t b : boneIndices) bones = std::max<uint32_t>(bones, b + 1u);
    boneBounds_.assign(bones, BoundingBox{});
    for (size_t i = 0; i < vertices.size(); ++i) {
        const uint8_t b = boneIndices[i];
        // A vertex of a bone without a bind pose is taken as already being in that bone's space.
        boneBounds_[b].Encapsulate(b < bindposes.size() ? bindposes[b].MultiplyPoint(vertices[i]) : vertices[i]);
    }
}

// Sums the face normals at each vertex, then scales the sums to unit length. The version is left
// alone, so the caller still has to call MarkChanged.
void Mesh::RecalculateNormals()
{
    normals.assign(vertices.size(), Vector3::zero());
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        const uint32_t a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
        // A triangle with an index out of range is skipped, since the sums below would write past
        // the array.
        if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
        // The cross product's length is twice the area: larger faces weigh more.
        const Vector3 n = Vector3::Cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (Vector3& n : normals) {
        const float len = n.magnitude();
        // A vertex that no triangle uses, or whose faces cancel out, has no direction to scale and
        // gets up instead of a division by zero.
        n = len > 1e-12f ? n / len : Vector3::up();
    }
}

void Mesh::Clear()
{
    vertices.clear();
    normals.clear();
    colors.clear();
    uv.clear();
    triangles.clear();
    boneIndices.clear();
    bindposes.clear();
    subMeshes.clear();
    MarkChanged();
}

// Stops at the first problem, so one call logs at most one message. An empty optional array
// passes, as it stands for a default.
bool Mesh::Validate() const
{
    const size_t n = vertices.size();
    auto fail = [&](const std::string& why) {
        Debug::LogError("Mesh \"" + name + "\": " + why);
        return false;
    };
    if (!normals.empty() && normals.size() != n) return fail("normals do not match the vertices");
    if (!colors.empty() && colors.size() != n) return fail("colours do not match the vertices");
    if (!uv.empty() && uv.size() != n) return fail("texture coordinates do not match the vertices");
    if (!boneIndices.empty() && boneIndices.size() != n) return fail("bone indices do not match the vertices");
    if (triangles.size() % 3 != 0) return fail("index count is not a multiple of three");
    for (uint32_t i : triangles)
        if (i >= n) return fail("index " + std::to_string(i) + " past the last vertex");
    for (const SubMesh& sub : subMeshes) {
        // The sum is made in size_t because 32 bits could wrap: 4294967292 + 6 would come out as 2
        // and pass for a valid range.
        if (sub.firstIndex % 3 != 0 || sub.indexCount % 3 != 0 ||
            static_cast<size_t>(sub.firstIndex) + sub.indexCount > triangles.size())
            return fail("a sub-mesh's range is not whole triangles of the mesh");
    }
    return true;
}

bool Mesh::LoadObj(const std::string& path)
{
    // Binary mode hands line endings over untouched; ParseObj strips the carriage returns itself.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Debug::LogError("Mesh file not read: " + path);
        Clear();
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return ParseObj(text.str(), path);
}

namespace {

// Reads up to `want` numbers and reports the count in `got`. Running out early still returns true,
// so callers check `got` themselves; false means malformed text or a value that is not finite.
bool ParseFloats(std::string_view rest, float* out, int want, int& got)
{
    got = 0;
    const char* p = rest.data();
    const char* end = rest.data() + rest.size();
    while (got < want) {
        while (p < end && (*p == ' ' || *p == '\t')) ++p;
        if (p >= end) break;
        auto r = std::from_chars(p, end, out[got]);
        if (r.ec != std::errc() || !std::isfinite(out[got])) return false;
        p = r.ptr;
        ++got;
    }
    return true;
}

// An OBJ index: 1-based, or negative counting back from the last element.
bool ResolveIndex(long raw, size_t count, uint32_t& out)
{
    // With 8 elements, 1 gives 0, -1 gives 7, and -9 gives -1, which is refused. Zero names
    // nothing in OBJ.
    long i = raw > 0 ? raw - 1 : static_cast<long>(count) + raw;
    if (raw == 0 || i < 0 || static_cast<size_t>(i) >= count) return false;
    out = static_cast<uint32_t>(i);
    return true;
}

}  // namespace

// One pass over the lines. Faces are resolved against the elements read so far, so a v, vt or vn
// line has to come before the face that names it, and negative indices count back from that point.
bool Mesh::ParseObj(std::string_view text, std::string_view source)
{
    std::vector<Vector3> positions, fileNormals;
    std::vector<Color> fileColors;
    std::vector<Vector2> fileUv;
    bool anyColor = false, anyNormal = false, anyUv = false;
    vertices.clear();
    normals.clear();
    colors.clear();
    uv.clear();
    triangles.clear();

    // Clear also drops the bone data and sub-meshes, which the start of the parse leaves in place.
    auto fail = [&](int line, const std::string& why) {
        Debug::LogError("Mesh file " + std::string(source) + ": line " + std::to_string(line) + ": " + why);
        Clear();
        return false;
    };

    int lineNo = 0;
    size_t pos = 0;
    // A last line without a newline sets pos to size + 1 and ends the loop; text ending in a
    // newline gives one more empty line, which is skipped.
    while (pos <= text.size()) {
        size_t eol = text.find('\n', pos);
        if (eol == std::string_view::npos) eol = text.size();
        std::string_view line = text.substr(pos, eol - pos);
        pos = eol + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line[0] == '#') continue;
        const size_t sp = line.find_first_of(" \t");
        const std::string_view tag = line.substr(0, sp);
        const std::string_view rest = sp == std::string_view::npos ? std::string_view{} : line.substr(sp + 1);
        float f[7];
        int got = 0;
        if (tag == "v") {
            if (!ParseFloats(rest, f, 7, got) || (got != 3 && got != 6 && got != 7))
                return fail(lineNo, "a vertex needs x y z (and r g b)");
            positions.push_back({f[0], f[1], f[2]});
            // White fills in for a missing colour so that fileColors keeps the same indices as
            // positions.
            fileColors.push_back(got >= 6 ? Color{f[3], f[4], f[5], 1} : Color::white());
            anyColor = anyColor || got >= 6;
        } else if (tag == "vn") {
            if (!ParseFloats(rest, f, 3, got) || got != 3) return fail(lineNo, "a normal needs x y z");
            fileNormals.push_back({f[0], f[1], f[2]});
        } else if (tag == "vt") {
            if (!ParseFloats(rest, f, 3, got) || got < 2) return fail(lineNo, "a texture coordinate needs u v");
            fileUv.push_back({f[0], f[1]});
        } else if (tag == "f") {
            uint32_t first = 0, prev = 0;
            int corners = 0;
            size_t p = 0;
            while (p < rest.size()) {
                while (p < rest.size() && (rest[p] == ' ' || rest[p] == '\t')) ++p;
                if (p >= rest.size()) break;
                size_t e = rest.find_first_of(" \t", p);
                if (e == std::string_view::npos) e = rest.size();
                const std::string_view corner = rest.substr(p, e - p);
                p = e;
                long idx[3] = {0, 0, 0};
                int part = 0;
                size_t q = 0;
                // An empty part leaves its index at 0, which means absent: "1//3" gives 1, 0, 3.
                while (part < 3 && q <= corner.size()) {
                    size_t slash = corner.find('/', q);
                    if (slash == std::string_view::npos) slash = corner.size();
                    if (slash > q) {
                        auto r = std::from_chars(corner.data() + q, corner.data() + slash, idx[part]);
                        if (r.ec != std::errc() || r.ptr != corner.data() + slash)
                            return fail(lineNo, "a face corner is not v/vt/vn");
                    }
                    q = slash + 1;
                    ++part;
                }
                uint32_t vi = 0, ti = 0, ni = 0;
                if (!ResolveIndex(idx[0], positions.size(), vi)) return fail(lineNo, "a face names a missing vertex");
                if (idx[1] != 0 && !ResolveIndex(idx[1], fileUv.size(), ti))
                    return fail(lineNo, "a face names a missing texture coordinate");
                if (idx[2] != 0 && !ResolveIndex(idx[2], fileNormals.size(), ni))
                    return fail(lineNo, "a face names a missing normal");
                // Each face corner becomes its own vertex: OBJ indexes attributes separately.
                const uint32_t v = static_cast<uint32_t>(vertices.size());
                vertices.push_back(positions[vi]);
                colors.push_back(fileColors[vi]);
                normals.push_back(idx[2] != 0 ? fileNormals[ni] : Vector3::zero());
                uv.push_back(idx[1] != 0 ? fileUv[ti] : Vector2{0, 0});
                anyNormal = anyNormal || idx[2] != 0;
                anyUv = anyUv || idx[1] != 0;
                if (corners == 0) first = v;
                // The fan turns corners 0 1 2 3 into triangles 0 1 2 and 0 2 3. A cube of six such
                // faces ends with 24 vertices and 36 indices.
                if (corners >= 2) {
                    triangles.push_back(first);
                    triangles.push_back(prev);
                    triangles.push_back(v);
                }
                prev = v;
                ++corners;
            }
            if (corners < 3) return fail(lineNo, "a face needs three corners");
        }
        // Other statements (o, g, s, usemtl, mtllib) name groups and materials
        // the renderer does not need.
    }
    // Filler is dropped when the file gave no real value, so the empty array means its default
    // again.
    if (!anyColor) colors.clear();
    if (!anyUv) uv.clear();
    // Faces share no vertices here, so computed normals are flat across each face rather than
    // smooth.
    if (!anyNormal) RecalculateNormals();
    MarkChanged();
    return true;
}

}  // namespace sq
