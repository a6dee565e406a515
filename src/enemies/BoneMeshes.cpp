#include "enemies/BoneMeshes.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Meshes.h"

namespace sq {

namespace {

struct Part {
    Transform* transform;
    const Mesh* mesh;
    const MeshRenderer* renderer;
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
    out = {const_cast<Transform*>(&child), mesh, renderer};
    return true;
}

void AppendNumber(std::string& key, float v)
{
    char text[24];
    std::snprintf(text, sizeof text, "%.5g,", static_cast<double>(v));
    key += text;
}

// Names the merged mesh by what goes into it: the same parts in the same
// places and colours give the same name, and so one shared mesh.
std::string KeyOf(const std::vector<Part>& parts)
{
    std::string key = "bone parts:";
    for (const Part& p : parts) {
        char mesh[24];
        std::snprintf(mesh, sizeof mesh, "%p,", static_cast<const void*>(p.mesh));
        key += mesh;
        const Transform& t = *p.transform;
        for (float v : {t.localPosition().x, t.localPosition().y, t.localPosition().z, t.localRotation().x,
                        t.localRotation().y, t.localRotation().z, t.localRotation().w, t.localScale().x,
                        t.localScale().y, t.localScale().z})
            AppendNumber(key, v);
        const Color c = p.renderer->material.color;
        for (float v : {c.r, c.g, c.b, c.a}) AppendNumber(key, v);
        key += ';';
    }
    return key;
}

void Build(const std::vector<Part>& parts, Mesh& into)
{
    into.Clear();
    for (const Part& p : parts) {
        const Transform& t = *p.transform;
        const Mesh& m = *p.mesh;
        const Color tint = p.renderer->material.color;
        const uint32_t first = static_cast<uint32_t>(into.vertices.size());
        const Vector3 s = t.localScale();
        auto inverse = [](float a) { return a != 0 ? 1.0f / a : 0.0f; };
        const Vector3 normalScale{inverse(s.x), inverse(s.y), inverse(s.z)};
        for (size_t i = 0; i < m.vertices.size(); ++i) {
            into.vertices.push_back(t.localRotation() * Vector3::Scale(s, m.vertices[i]) + t.localPosition());
            const Vector3 n = i < m.normals.size() ? m.normals[i] : Vector3::up();
            into.normals.push_back((t.localRotation() * Vector3::Scale(normalScale, n)).normalized());
            const Color c = i < m.colors.size() ? m.colors[i] : Color::white();
            into.colors.push_back({c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a});
            into.uv.push_back(i < m.uv.size() ? m.uv[i] : Vector2{0, 0});
        }
        for (uint32_t index : m.triangles) into.triangles.push_back(first + index);
    }
    into.MarkChanged();
}

Mesh* SharedMeshOf(const std::vector<Part>& parts)
{
    Mesh* mesh = Meshes::Find(KeyOf(parts));
    if (mesh && mesh->vertices.empty()) Build(parts, *mesh);
    return mesh;
}

// Draws the parts from `holder` (the bone, or the first part put where the
// bone is) and takes the rest out of the world.
void MergeInto(GameObject& holder, const std::vector<Part>& parts, Mesh& mesh)
{
    Material material = parts.front().renderer->material;
    material.color = Color::white();
    bool castShadows = false, receiveShadows = false;
    for (const Part& p : parts) {
        castShadows = castShadows || p.renderer->castShadows;
        receiveShadows = receiveShadows || p.renderer->receiveShadows;
    }
    MeshFilter* filter = holder.GetComponent<MeshFilter>();
    if (!filter) filter = &holder.AddComponent<MeshFilter>();
    filter->procedural = ProceduralMesh{};
    filter->mesh = &mesh;
    MeshRenderer* renderer = holder.GetComponent<MeshRenderer>();
    if (!renderer) renderer = &holder.AddComponent<MeshRenderer>();
    renderer->material = material;
    renderer->castShadows = castShadows;
    renderer->receiveShadows = receiveShadows;
    for (const Part& p : parts) {
        if (&p.transform->gameObject() == &holder) continue;
        p.transform->gameObject().SetActive(false);
        Destroy(p.transform->gameObject());
    }
}

void MergeChildren(Transform& bone)
{
    std::vector<std::vector<Part>> byShader;
    for (Transform* child : bone.children()) {
        Part part;
        if (!IsRigidPart(*child, part)) continue;
        auto same = [&](const std::vector<Part>& g) {
            return g.front().renderer->material.shader == part.renderer->material.shader;
        };
        auto group = std::find_if(byShader.begin(), byShader.end(), same);
        if (group == byShader.end()) {
            byShader.push_back({part});
        } else {
            group->push_back(part);
        }
    }
    if (byShader.empty()) return;
    size_t largest = 0;
    for (size_t i = 1; i < byShader.size(); ++i) {
        if (byShader[i].size() > byShader[largest].size()) largest = i;
    }
    GameObject& self = bone.gameObject();
    const bool boneDraws = self.GetComponent<MeshFilter>() || self.GetComponent<MeshRenderer>();
    for (size_t i = 0; i < byShader.size(); ++i) {
        const std::vector<Part>& group = byShader[i];
        const bool onBone = i == largest && !boneDraws;
        if (!onBone && group.size() < 2) continue;
        Mesh* mesh = SharedMeshOf(group);
        if (!mesh) continue;
        if (onBone) {
            MergeInto(self, group, *mesh);
        } else {
            // The first part moves to the bone's own place to draw the group.
            Transform& first = *group.front().transform;
            first.setLocalPosition(Vector3::zero());
            first.setLocalRotation(Quaternion::identity());
            first.setLocalScale(Vector3::one());
            MergeInto(first.gameObject(), group, *mesh);
        }
    }
}

}  // namespace

void BoneMeshes::Merge(Transform& root)
{
    std::vector<Transform*> bones{&root};
    for (size_t i = 0; i < bones.size(); ++i) {
        for (Transform* child : bones[i]->children()) bones.push_back(child);
    }
    for (Transform* bone : bones) MergeChildren(*bone);
}

}  // namespace sq
