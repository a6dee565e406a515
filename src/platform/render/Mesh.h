#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/Color.h"
#include "platform/core/Vector2.h"
#include "platform/core/Vector3.h"
#include "platform/render/BoundingBox.h"
#include "platform/render/Matrix4.h"

namespace sq {

// Triangles to draw: positions, normals, vertex colours and texture
// coordinates (one each per vertex) and indices, three per triangle, ordered
// so that (b - a) x (c - a) points out of the front (clockwise seen from the
// front in this left-handed world). Built by code (MeshBuilder, the content
// generators) or read from a file; the renderer uploads it again whenever its
// version moves on.
class Mesh : public Asset {
public:
    std::vector<Vector3> vertices;  // metres, local to the object
    std::vector<Vector3> normals;   // unit length; empty: computed by RecalculateNormals
    std::vector<Color> colors;      // empty: white
    std::vector<Vector2> uv;        // empty: (0, 0)
    std::vector<uint32_t> triangles;
    // Rigid skinning (drawn by a SkinnedMeshRenderer): the bone each vertex
    // follows, an index into the renderer's bones; empty: not skinned.
    std::vector<uint8_t> boneIndices;
    // Per bone, from the mesh's space to the bone's at the pose the mesh was
    // built in (the inverse of the bone's pose relative to the renderer).
    std::vector<Matrix4> bindposes;
    // Ranges of `triangles` (in indices, three per triangle) that a renderer
    // draws each with its own material, in order; empty: one range of all.
    struct SubMesh {
        uint32_t firstIndex = 0, indexCount = 0;
    };
    std::vector<SubMesh> subMeshes;

    Mesh() = default;
    ~Mesh() override;

    // Tells the renderer the data changed; also refreshes the bounds.
    void MarkChanged();
    uint32_t version() const { return version_; }
    const BoundingBox& bounds() const { return bounds_; }
    // Per bone of a skinned mesh, the box around its vertices in the bone's
    // own space (empty for a bone no vertex follows): culling takes each
    // bone's box where the bone is. Refreshed by MarkChanged.
    const std::vector<BoundingBox>& boneBounds() const { return boneBounds_; }
    void RecalculateBounds();
    // Smooth normals: each vertex the area-weighted average of its triangles.
    void RecalculateNormals();
    void Clear();
    // Checks the arrays agree (lengths, indices in range); logs what is wrong.
    bool Validate() const;

    // Reads a Wavefront OBJ file (v, vn, vt, f; "v x y z r g b" colours).
    // Faces with more than three corners are fanned. Logs and returns false on
    // a file that cannot be read, leaving the mesh empty.
    bool LoadObj(const std::string& path);
    // The same from text already in memory; `source` names it in log lines.
    bool ParseObj(std::string_view text, std::string_view source);

private:
    uint32_t version_ = 1;
    BoundingBox bounds_;
    std::vector<BoundingBox> boneBounds_;
};

}  // namespace sq
