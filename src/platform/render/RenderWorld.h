#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/Vector3.h"
#include "platform/render/BoundingBox.h"
#include "platform/render/Frustum.h"
#include "platform/render/Material.h"
#include "platform/render/Matrix4.h"
#include "platform/render/RenderHandle.h"

namespace sq {

class Mesh;

// What the renderer knows of one drawn object; the game never sees it.
struct RenderEntity {
    const Mesh* mesh = nullptr;
    uint32_t meshVersion = 0;  // the mesh's version when the bounds were taken
    Material material;
    Matrix4 world;
    BoundingBox worldBounds;
    bool castShadows = true;
    bool receiveShadows = true;
    // A skinned entity's bone matrices (RenderWorld::palette); 0: not
    // skinned, drawn by `world`.
    uint32_t paletteFirst = 0, paletteCount = 0;
    bool sharesPalette = false;  // another entity's (a sub-mesh of the same renderer)
    // The range of the mesh's indices drawn; a count of 0 draws them all.
    uint32_t firstIndex = 0, indexCount = 0;
    uint32_t generation = 1;  // of the slot; bumped when it is freed
    bool alive = false;
};

// Where the frame is seen from.
struct ViewState {
    Matrix4 view, projection, viewProjection;
    Vector3 position;
    Vector3 forward{0, 0, 1};
    float fieldOfView = 60;  // degrees, vertical
    float nearPlane = 0.3f, farPlane = 1000;  // metres
    int width = 0, height = 0;  // pixels drawn
    bool valid = false;         // false: no camera, only the sky and the canvases
};

// The scene's sun, sky and fog.
struct LightState {
    Vector3 direction{0, -1, 0};  // where the light travels, unit length
    Color color = Color::white();
    float intensity = 1;
    Color ambient{0.4f, 0.4f, 0.45f, 1};
    Color fogColor{0.85f, 0.9f, 0.95f, 1};
    float fogStart = 40, fogEnd = 160;
    Color skyTop{0.56f, 0.79f, 0.94f, 1}, skyHorizon{0.87f, 0.94f, 0.98f, 1};
    bool shadows = true;
    float shadowStrength = 0.6f;
    bool present = false;  // false: no light in the scene; a plain default is used
};

// What a frame's lists are culled against: the view's frustum out to the
// draw distance, and the sphere whose casters draw into the shadow map. One
// test for the lists and for whoever must know beforehand what they will hold
// (a skinned renderer deciding whether to read its bones).
struct CullVolume {
    Frustum frustum;
    Vector3 eye;
    float reach = 0;     // metres: the draw distance, within the far plane
    bool valid = false;  // false: no view, nothing is drawn (and nothing culled)
    bool shadows = false;
    Vector3 shadowCentre;
    float shadowRange = 0;

    static CullVolume For(const ViewState& view, float drawDistance, bool shadows, float shadowDistance);
    // The box would be in the draw list (the whole box must be beyond the
    // draw distance before it goes).
    bool Sees(const BoundingBox& box) const
    {
        if (!valid || box.empty() || !frustum.Overlaps(box)) return false;
        return !(Vector3::Distance(box.center(), eye) - box.extents().magnitude() > reach);
    }
    // A shadow caster of this box would be among the shadow casters.
    bool ShadowReaches(const BoundingBox& box) const
    {
        if (!valid || !shadows || box.empty()) return false;
        return !(Vector3::Distance(box.center(), shadowCentre) - box.extents().magnitude() > shadowRange);
    }
};

// One entry of the draw list: an entity and the key it sorts by.
struct DrawItem {
    uint64_t key;
    uint32_t entity;
};

// The renderer's mirror of what is visible: entities by generation-checked
// handle, kept in slots that are reused, so a frame allocates nothing once
// the scene has been seen.
class RenderWorld {
public:
    RenderHandle Create();
    // Frees the entity; a stale handle does nothing.
    void Destroy(RenderHandle h);
    bool IsAlive(RenderHandle h) const;
    // The entity, or null for a stale handle.
    RenderEntity* Get(RenderHandle h);
    const RenderEntity* Get(RenderHandle h) const;
    const RenderEntity& entity(uint32_t index) const { return entities_[index]; }
    size_t liveCount() const { return live_; }
    // The entity's `count` bone matrices, kept while it lives (its old ones
    // are given back when the count changes); null for a stale handle. The
    // pointer holds until the next call.
    Matrix4* Palette(RenderHandle h, uint32_t count);
    // Draws `sharer` with `owner`'s bone matrices (both sub-meshes of one
    // renderer); the owner keeps them.
    void SharePalette(RenderHandle owner, RenderHandle sharer);
    // A skinned entity's bone matrices, or null.
    const Matrix4* palette(const RenderEntity& e) const
    {
        return e.paletteCount ? palettes_.data() + e.paletteFirst : nullptr;
    }
    // Forgets every entity (a backend change or engine shutdown).
    void Clear();

    // The entities the volume sees (view: `volume` made from it), sorted:
    // opaque first (by shader, texture, mesh, then near to far), then the
    // transparent far to near. Reuses `out`'s storage.
    void BuildDrawList(const CullVolume& volume, const ViewState& view, std::vector<DrawItem>& out) const;
    // Every live opaque entity that casts shadows within the volume's shadow
    // sphere; none when it draws no shadows.
    void CollectShadowCasters(const CullVolume& volume, std::vector<DrawItem>& out) const;

    // The sort key of an entity seen from `view` (exposed for tests).
    static uint64_t SortKey(const RenderEntity& e, const ViewState& view);

private:
    std::vector<RenderEntity> entities_;
    std::vector<uint32_t> free_;
    size_t live_ = 0;
    // Bone matrices of every skinned entity, one block each, and the blocks
    // given back (reused by the next entity with as many bones).
    struct Block {
        uint32_t first, count;
    };
    std::vector<Matrix4> palettes_;
    std::vector<Block> freeBlocks_;
    void FreePalette(RenderEntity& e);
};

}  // namespace sq
