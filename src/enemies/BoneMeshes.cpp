#include "enemies/BoneMeshes.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Matrix4.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Meshes.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace sq {

namespace {

struct Part {
    Transform* transform;
    const Mesh* mesh;
    const MeshRenderer* renderer;
    size_t bone;  // in the rig's list of transforms
};

// A transform of the rig that is not a part, and where its parent is listed.
struct Bone {
    Transform* transform;
    int parent;  // -1: the root, or a bone right under it (the root is only listed when parts hang from it)
};

// A child that is nothing but a drawn, untextured shape.
bool IsRigidPart(const Transform& child, Part& out)
{
    const GameObject& go = child.gameObject();
    if (child.childCount() > 0 || !go.activeSelf() || go.components().size() != 3) return false;
    const MeshFilter* filter = go.GetComponent<MeshFilter>();
    const MeshRenderer* renderer = go.GetComponent<MeshRenderer>();
    if (!filter || !renderer || !renderer->enabled() || renderer->material.mainTexture) return false;
    // The filter's own Awake may not have run yet on a fresh copy.
    const Mesh* mesh = filter->procedural.shape != MeshShape::None ? Meshes::Generate(filter->procedural)
                                                                     : filter->sharedMesh();
    if (!mesh || mesh->vertices.empty()) return false;
    out = {const_cast<Transform*>(&child), mesh, renderer, 0};
    return true;
}

void AppendNumber(std::string& key, float v)
{
    char text[24];
    std::snprintf(text, sizeof text, "%.5g,", static_cast<double>(v));
    key += text;
}

void AppendPose(std::string& key, const Transform& t)
{
    for (float v : {t.localPosition().x, t.localPosition().y, t.localPosition().z, t.localRotation().x,
                    t.localRotation().y, t.localRotation().z, t.localRotation().w, t.localScale().x,
                    t.localScale().y, t.localScale().z})
        AppendNumber(key, v);
}

// Names the skinned mesh by what goes into it: the same bones, and the same
// parts on them in the same places and colours, give the same name, and so
// one shared mesh.
std::string KeyOf(const Transform& root, const std::vector<Bone>& bones, const std::vector<Part>& parts)
{
    std::string key = "skinned parts:";
    for (const Bone& b : bones) {
        key += std::to_string(b.parent) + ':';
        // Where the root stands differs from one instance to the next and shapes nothing.
        if (b.transform != &root) AppendPose(key, *b.transform);
    }
    key += '|';
    for (const Part& p : parts) {
        char mesh[40];
        std::snprintf(mesh, sizeof mesh, "%zu@%p,", p.bone, static_cast<const void*>(p.mesh));
        key += mesh;
        AppendPose(key, *p.transform);
        const Color c = p.renderer->material.color;
        for (float v : {c.r, c.g, c.b, c.a}) AppendNumber(key, v);
        key += std::to_string(static_cast<int>(p.renderer->material.shader)) + ';';
    }
    return key;
}

Matrix4 LocalMatrix(const Transform& t)
{
    return Matrix4::TRS(t.localPosition(), t.localRotation(), t.localScale());
}

// The vertices in the root's space as the rig stands now; each bone's bind
// pose takes them back into the bone's own space.
// `parts` come grouped by shader, `groups` giving where each group ends: one
// sub-mesh per group.
void Build(const Transform& root, const std::vector<Bone>& bones, const std::vector<Part>& parts,
           const std::vector<size_t>& groups, Mesh& into)
{
    into.Clear();
    // Each bone's pose relative to the root: the root's own is the identity.
    std::vector<Matrix4> poses(bones.size());
    for (size_t i = 0; i < bones.size(); ++i) {
        const Bone& b = bones[i];
        if (b.transform == &root) continue;
        poses[i] = b.parent >= 0 ? Matrix4::MultiplyAffine(poses[static_cast<size_t>(b.parent)], LocalMatrix(*b.transform))
                                 : LocalMatrix(*b.transform);
    }
    for (const Matrix4& pose : poses) into.bindposes.push_back(pose.InverseAffine());
    for (const Part& p : parts) {
        const Transform& t = *p.transform;
        const Mesh& m = *p.mesh;
        const Matrix4& pose = poses[p.bone];
        const Color tint = p.renderer->material.color;
        const uint32_t first = static_cast<uint32_t>(into.vertices.size());
        const Vector3 s = t.localScale();
        auto inverse = [](float a) { return a != 0 ? 1.0f / a : 0.0f; };
        const Vector3 normalScale{inverse(s.x), inverse(s.y), inverse(s.z)};
        for (size_t i = 0; i < m.vertices.size(); ++i) {
            const Vector3 onBone = t.localRotation() * Vector3::Scale(s, m.vertices[i]) + t.localPosition();
            into.vertices.push_back(pose.MultiplyPoint(onBone));
            const Vector3 n = i < m.normals.size() ? m.normals[i] : Vector3::up();
            // Bones are rotated and moved, never scaled unevenly: their normals turn with them.
            into.normals.push_back(pose.MultiplyVector(t.localRotation() * Vector3::Scale(normalScale, n)).normalized());
            const Color c = i < m.colors.size() ? m.colors[i] : Color::white();
            into.colors.push_back({c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a});
            into.uv.push_back(i < m.uv.size() ? m.uv[i] : Vector2{0, 0});
            into.boneIndices.push_back(static_cast<uint8_t>(p.bone));
        }
        for (uint32_t index : m.triangles) into.triangles.push_back(first + index);
        if (groups.size() > 1 && static_cast<size_t>(&p - parts.data()) + 1 == groups[into.subMeshes.size()]) {
            const uint32_t start = into.subMeshes.empty() ? 0 : into.subMeshes.back().firstIndex + into.subMeshes.back().indexCount;
            into.subMeshes.push_back({start, static_cast<uint32_t>(into.triangles.size()) - start});
        }
    }
    into.MarkChanged();
}

// The bones the parts hang from and their ancestors below the root, parents
// first, with the parts' bones renumbered into that list. The root is the
// renderer's own transform, which it reaches without a bone; it is listed
// only when parts hang from it.
std::vector<Bone> BonesFor(const std::vector<Bone>& rig, std::vector<Part>& parts)
{
    std::vector<bool> needed(rig.size(), false);
    for (const Part& p : parts) {
        needed[p.bone] = true;
        for (int b = rig[p.bone].parent; b > 0 && !needed[static_cast<size_t>(b)]; b = rig[static_cast<size_t>(b)].parent)
            needed[static_cast<size_t>(b)] = true;
    }
    std::vector<int> renumbered(rig.size(), -1);
    std::vector<Bone> bones;
    for (size_t i = 0; i < rig.size(); ++i) {
        if (!needed[i]) continue;
        renumbered[i] = static_cast<int>(bones.size());
        const int parent = rig[i].parent;
        bones.push_back({rig[i].transform, parent >= 0 ? renumbered[static_cast<size_t>(parent)] : -1});
    }
    for (Part& p : parts) p.bone = static_cast<size_t>(renumbered[p.bone]);
    return bones;
}

// One renderer on the root draws the parts, a material per group; the parts
// leave the world.
void Draw(Transform& root, const std::vector<Bone>& bones, const std::vector<Part>& parts,
          const std::vector<size_t>& groups, Mesh& mesh)
{
    std::vector<Material> materials;
    size_t start = 0;
    for (size_t end : groups) {
        Material material = parts[start].renderer->material;
        material.color = Color::white();
        materials.push_back(material);
        start = end;
    }
    bool castShadows = false, receiveShadows = false;
    for (const Part& p : parts) {
        castShadows = castShadows || p.renderer->castShadows;
        receiveShadows = receiveShadows || p.renderer->receiveShadows;
    }
    auto& renderer = root.gameObject().AddComponent<SkinnedMeshRenderer>();
    renderer.sharedMesh = &mesh;
    for (const Bone& b : bones) renderer.bones.emplace_back(b.transform);
    renderer.materials = std::move(materials);
    renderer.castShadows = castShadows;
    renderer.receiveShadows = receiveShadows;
    for (const Part& p : parts) {
        p.transform->gameObject().SetActive(false);
        Destroy(p.transform->gameObject());
    }
}

}  // namespace

void BoneMeshes::Merge(Transform& root)
{
    // Every transform that is not a part, parents before children.
    std::vector<Bone> rig{{&root, -1}};
    std::vector<Part> parts;
    for (size_t i = 0; i < rig.size(); ++i) {
        for (Transform* child : rig[i].transform->children()) {
            Part part;
            if (IsRigidPart(*child, part)) {
                part.bone = i;
                parts.push_back(part);
            } else {
                rig.push_back({child, static_cast<int>(i)});
            }
        }
    }
    if (parts.empty()) return;
    // Grouped by shader, in the order the shaders first appear: a sub-mesh each.
    std::vector<Part> grouped;
    std::vector<size_t> groups;
    std::vector<Shader> shaders;
    for (const Part& part : parts) {
        if (std::find(shaders.begin(), shaders.end(), part.renderer->material.shader) == shaders.end())
            shaders.push_back(part.renderer->material.shader);
    }
    for (Shader shader : shaders) {
        for (const Part& part : parts) {
            if (part.renderer->material.shader == shader) grouped.push_back(part);
        }
        groups.push_back(grouped.size());
    }
    const std::vector<Bone> bones = BonesFor(rig, grouped);
    if (bones.size() > static_cast<size_t>(SkinnedMeshRenderer::kMaxBones)) {
        Debug::LogWarning("BoneMeshes: " + root.gameObject().path() + " has " + std::to_string(bones.size()) +
                              " drawn bones, more than one draw takes; its parts stay as they are",
                          &root.gameObject());
        return;
    }
    Mesh* mesh = Meshes::Find(KeyOf(root, bones, grouped));
    if (!mesh) return;
    if (mesh->vertices.empty()) Build(root, bones, grouped, groups, *mesh);
    Draw(root, bones, grouped, groups, *mesh);
}

}  // namespace sq
