#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/render/BoundingBox.h"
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
//
// Out of every view (the camera's frustum and, when shadows are drawn, the
// sphere of shadow casters) a renderer neither reads its bones nor rebuilds
// its palette: it keeps the box it had when last placed, in its own space,
// and moves it with its own transform, so an animal walking into view is
// found again and placed from its bones that same frame. That holds while its
// bones stay put under it; a bone written while unseen (code, physics) is
// noticed by its change count and the renderer is placed as usual, unless a
// bone poser vouches for the bones (see BonePoser). Set
// `updateWhenOffscreen` where the bones leave the renderer's object behind (a
// thrown ragdoll) or where its palette is read unseen. With no view at all
// (headless tools that draw nothing) nothing is culled.
class SkinnedMeshRenderer : public Component {
public:
    // The most bones one renderer draws with (the shader's palette size).
    static constexpr int kMaxBones = 32;

    // What poses this renderer's bones and stops while it is unseen (an
    // animator culling its updates). The render system calls it the moment
    // the renderer comes into view, before its bones are read, so the first
    // frame seen shows the pose of the current time and not the one it had
    // when it went out of view. While a poser holds the renderer, nothing
    // else is taken to move its bones unseen (what does, as a thrown ragdoll,
    // sets updateWhenOffscreen); bones without one are watched.
    class BonePoser {
    public:
        virtual void PoseBonesForView() = 0;

    protected:
        ~BonePoser() = default;
    };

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
    // Read the bones and rebuild the palette every frame, seen or not.
    bool updateWhenOffscreen = false;

    static void Reflect(Reflector& r);

    // Whether the last frame the render system built drew it or its shadow
    // (with no view: true). True until first placed, so nothing starts hidden;
    // false while disabled.
    bool isVisible() const { return visible_; }
    // Asks the memory for what isVisible reads, ahead of a loop over many.
    void PrefetchVisibility() const { __builtin_prefetch(&visible_); }

    // The one that poses its bones, or null; the poser clears itself before
    // it goes (the renderer does not own it).
    void SetBonePoser(BonePoser* poser) { poser_ = poser; }
    BonePoser* bonePoser() const { return poser_; }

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
    bool BoneTargetsKnown() const
    {
        if (bonesDestroyed_ != Object::destroyedCount() || boneTargets_.size() != bones.size()) return false;
        for (size_t i = 0; i < bones.size(); ++i) {
            if (boneTargets_[i].record != bones[i].record()) return false;
        }
        return true;
    }
    // While unseen: the box when last placed, in the renderer's own space,
    // and the bones' change counts then (less the renderer's own), summed: a
    // bone written since shows in the sum.
    BoundingBox localBounds_;
    uint32_t boneChanges_ = 0;
    BonePoser* poser_ = nullptr;
    bool visible_ = true;
    bool carried_ = false;  // the last placement found it unseen: localBounds_ and boneChanges_ hold
    bool warnedBones_ = false;
};

}  // namespace sq
