/*
 * Keeps drawable entities in reusable slots and turns them into sorted lists for a frame. A handle
 * pairs a slot index with a generation, and access through a handle passes IsAlive, so one kept
 * past Destroy resolves to null. Bone matrices sit in one shared array that entities refer to by
 * range. For drawing, a CullVolume is made from the view first, then the list builders scan the
 * slots against it and sort by key.
 */
#include "platform/render/RenderWorld.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Mesh.h"

namespace sq {

// Growing the slot vector can move the entities, so pointers obtained from Get must not be held
// across this call.
RenderHandle RenderWorld::Create()
{
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(entities_.size());
        entities_.emplace_back();
    }
    RenderEntity& e = entities_[index];
    const uint32_t generation = e.generation;
    // The reset clears what the slot's last entity left behind, but the generation is carried
    // over: restarting it at 1 would let a handle from the slot's first life match again.
    e = RenderEntity{};
    e.generation = generation;
    e.alive = true;
    ++live_;
    return {index, generation};
}

void RenderWorld::Destroy(RenderHandle h)
{
    RenderEntity* e = Get(h);
    if (!e) return;
    e->alive = false;
    FreePalette(*e);
    e->mesh = nullptr;
    e->material = Material{};
    // Generation 0 means "no entity": skip it when the counter wraps.
    if (++e->generation == 0) e->generation = 1;
    free_.push_back(h.index);
    --live_;
}

bool RenderWorld::IsAlive(RenderHandle h) const
{
    return h.valid() && h.index < entities_.size() && entities_[h.index].alive &&
           entities_[h.index].generation == h.generation;
}

RenderEntity* RenderWorld::Get(RenderHandle h)
{
    return IsAlive(h) ? &entities_[h.index] : nullptr;
}

const RenderEntity* RenderWorld::Get(RenderHandle h) const
{
    return IsAlive(h) ? &entities_[h.index] : nullptr;
}

// A new count gives up the old block and takes a free one of exactly that size, else the array
// grows. A freed block of 30 is not split for a request of 20. Reused blocks still hold their
// former matrices, so the caller must fill them.
Matrix4* RenderWorld::Palette(RenderHandle h, uint32_t count)
{
    RenderEntity* e = Get(h);
    if (!e) return nullptr;
    if (e->paletteCount == count) return count ? palettes_.data() + e->paletteFirst : nullptr;
    FreePalette(*e);
    if (count == 0) return nullptr;
    auto fits = std::find_if(freeBlocks_.begin(), freeBlocks_.end(), [&](const Block& b) { return b.count == count; });
    if (fits != freeBlocks_.end()) {
        e->paletteFirst = fits->first;
        *fits = freeBlocks_.back();
        freeBlocks_.pop_back();
    } else {
        e->paletteFirst = static_cast<uint32_t>(palettes_.size());
        palettes_.resize(palettes_.size() + count);
    }
    e->paletteCount = count;
    return palettes_.data() + e->paletteFirst;
}

void RenderWorld::SharePalette(RenderHandle owner, RenderHandle sharer)
{
    const RenderEntity* from = Get(owner);
    RenderEntity* to = Get(sharer);
    if (!from || !to || from == to) return;
    if (!to->sharesPalette) FreePalette(*to);
    // Only the range is copied. If the owner later changes its bone count, the sharer must be
    // shared again to follow it.
    to->paletteFirst = from->paletteFirst;
    to->paletteCount = from->paletteCount;
    to->sharesPalette = to->paletteCount > 0;
}

void RenderWorld::FreePalette(RenderEntity& e)
{
    // A shared range belongs to another entity; listing it here too would hand the same matrices
    // out twice.
    if (e.paletteCount && !e.sharesPalette) freeBlocks_.push_back({e.paletteFirst, e.paletteCount});
    e.paletteFirst = e.paletteCount = 0;
    e.sharesPalette = false;
}

void RenderWorld::Clear()
{
    // Slots stay in place with their generations raised, so handles from before the clear remain
    // stale.
    for (uint32_t i = 0; i < entities_.size(); ++i) {
        if (entities_[i].alive) Destroy({i, entities_[i].generation});
    }
}

namespace {

uint64_t Bits(uint64_t value, int width, int shift)
{
    return (value & ((uint64_t{1} << width) - 1)) << shift;
}

}  // namespace

uint64_t RenderWorld::SortKey(const RenderEntity& e, const ViewState& view)
{
    // Depth along the view axis in centimetres, 24 bits (out to 167 km).
    const float depth = std::max(Vector3::Dot(e.worldBounds.center() - view.position, view.forward), 0.0f);
    // Clamped before the cast so that distant objects stay within 24 bits. A centre 2.5 m ahead
    // gives 250; one behind the eye gives 0.
    const uint64_t d = static_cast<uint64_t>(std::min(depth * 100.0f, 16777215.0f));
    const uint64_t shader = static_cast<uint64_t>(e.material.shader);
    if (e.material.transparent()) {
        // Far to near: the inverted depth sorts first; the blend mode next.
        return Bits(1, 1, 63) | Bits(0xFFFFFFu - d, 24, 39) | Bits(shader, 4, 35);
    }
    const uint64_t texture = e.material.mainTexture ? static_cast<uint64_t>(e.material.mainTexture->GetInstanceID()) : 0;
    const uint64_t mesh = e.mesh ? static_cast<uint64_t>(e.mesh->GetInstanceID()) : 0;
    // Bit 63 stays clear, which puts opaque entities ahead of transparent ones. Ids are cut to
    // their low bits, so two textures may share a value; that affects grouping only.
    return Bits(shader, 4, 59) | Bits(texture, 16, 43) | Bits(mesh, 19, 24) | Bits(d, 24, 0);
}

CullVolume CullVolume::For(const ViewState& view, float drawDistance, bool shadows, float shadowDistance)
{
    CullVolume v;
    v.valid = view.valid;
    if (!v.valid) return v;
    v.frustum = Frustum::FromViewProjection(view.viewProjection);
    v.eye = view.position;
    v.reach = std::min(drawDistance, view.farPlane);
    v.shadows = shadows;
    // The sphere is centred half the shadow distance ahead: with 40 m it spans from 20 m behind
    // the eye to 60 m in front.
    v.shadowCentre = view.position + view.forward * (shadowDistance * 0.5f);
    v.shadowRange = shadowDistance;
    return v;
}

void RenderWorld::BuildDrawList(const CullVolume& volume, const ViewState& view, std::vector<DrawItem>& out) const
{
    out.clear();
    if (!volume.valid) return;
    for (uint32_t i = 0; i < entities_.size(); ++i) {
        const RenderEntity& e = entities_[i];
        if (!e.alive || !e.mesh || !volume.Sees(e.worldBounds)) continue;
        out.push_back({SortKey(e, view), i});
    }
    // Equal keys fall back to the slot index, since std::sort doesn't keep the order of equals and
    // they could otherwise swap between frames.
    std::sort(out.begin(), out.end(), [](const DrawItem& a, const DrawItem& b) {
        return a.key != b.key ? a.key < b.key : a.entity < b.entity;
    });
}

void RenderWorld::CollectShadowCasters(const CullVolume& volume, std::vector<DrawItem>& out) const
{
    out.clear();
    if (!volume.valid || !volume.shadows) return;
    for (uint32_t i = 0; i < entities_.size(); ++i) {
        const RenderEntity& e = entities_[i];
        if (!e.alive || !e.mesh || !e.castShadows || e.material.transparent()) continue;
        if (!volume.ShadowReaches(e.worldBounds)) continue;
        // Depth and material play no part in this key; casters are just grouped by mesh.
        const uint64_t mesh = static_cast<uint64_t>(e.mesh->GetInstanceID());
        out.push_back({mesh, i});
    }
    std::sort(out.begin(), out.end(), [](const DrawItem& a, const DrawItem& b) {
        return a.key != b.key ? a.key < b.key : a.entity < b.entity;
    });
}

}  // namespace sq
