#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderHandle.h"

namespace sq {

class Reflector;
class Transform;

// Draws a jointed model as one mesh whose vertices each follow one bone
// (rigid skinning): one draw for a whole animal instead of one per part.
// Each frame the renderer reads the bones once, parents before children, each
// bone's world matrix from its parent's, into a palette of bone matrices
// (bone world times the mesh's bind pose for it); the GPU places every vertex
// by its bone's matrix. Culled by the boxes of the bones' vertices where the
// bones are, so a ragdoll thrown far still draws where it lies.
class SkinnedMeshRenderer : public Component {
public:
    // The most bones one renderer draws with (the shader's palette size).
    static constexpr int kMaxBones = 32;

    Ref<Mesh> sharedMesh;  // with boneIndices and a bind pose per bone
    // Parents before children (a bone whose parent is listed earlier is
    // placed from it; any other walks up its own parents). A destroyed bone
    // hides the vertices that follow it.
    std::vector<Ref<Transform>> bones;
    // One per sub-mesh of the mesh, in order (a missing one draws plain lit
    // white); the bones are read once for all of them.
    std::vector<Material> materials;
    bool castShadows = true;
    bool receiveShadows = true;

    static void Reflect(Reflector& r);

    // The entity of the first sub-mesh in the render world while enabled
    // (it holds the bone matrices); invalid otherwise.
    RenderHandle handle() const { return handle_; }
    // The entity of sub-mesh `index` (0 is handle()); invalid when there is none.
    RenderHandle subMeshHandle(size_t index) const
    {
        return index == 0 ? handle_ : index <= subHandles_.size() ? subHandles_[index - 1] : RenderHandle{};
    }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class RenderSystem;
    RenderHandle handle_;
    std::vector<RenderHandle> subHandles_;  // the sub-meshes after the first
    // Each bone's parent's place in `bones`, or -1; found on first use and
    // checked every frame against the bone's actual parent.
    std::vector<int16_t> parents_;
    // Each bone's handle record and the transform it named, as read when
    // Object::destroyedCount() was `bonesDestroyed_`: while nothing has been
    // destroyed and a handle still names the same record, the transform is
    // still the one found, with no load of the record to learn it.
    struct BoneTarget {
        const detail::LifeRecord* record = nullptr;
        const Transform* transform = nullptr;
    };
    std::vector<BoneTarget> boneTargets_;
    uint64_t bonesDestroyed_ = UINT64_MAX;
    bool warnedBones_ = false;
};

}  // namespace sq
