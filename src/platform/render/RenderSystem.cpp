#include "platform/render/RenderSystem.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "platform/cameras/Camera.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/particles/ParticleWorld.h"
#include "platform/render/Light.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/Textures.h"
#include "platform/render/Tube.h"
#include "platform/render/null/NullBackend.h"
#include "platform/services/Screen.h"

namespace sq {

namespace {

// Where a skinned renderer's bone finds its parent, besides a place in the list.
constexpr int16_t kParentByWalk = -1, kParentUnknown = -2, kParentIsRenderer = -3;

double Seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

RenderSystem::RenderSystem() : RenderSystem(std::make_unique<NullBackend>()) {}

RenderSystem::RenderSystem(std::unique_ptr<RenderBackend> backend)
    : backend_(backend ? std::move(backend) : std::make_unique<NullBackend>()), quality_(RenderQuality::ForLevel(1))
{
}

RenderSystem::~RenderSystem() = default;

RenderSystem& RenderSystem::Get()
{
    return Engine::current().SubsystemOf<RenderSystem>(SubsystemSlot::Render);
}

RenderSystem* RenderSystem::currentOrNull()
{
    Engine* e = Engine::currentOrNull();
    return e ? static_cast<RenderSystem*>(e->subsystem(SubsystemSlot::Render)) : nullptr;
}

void RenderSystem::SetBackend(std::unique_ptr<RenderBackend> backend)
{
    backend_ = backend ? std::move(backend) : std::make_unique<NullBackend>();
}

void RenderSystem::SetQualityLevel(int level)
{
    quality_ = RenderQuality::ForLevel(level);
}

void RenderSystem::SetTargetSize(int width, int height)
{
    targetWidth_ = std::max(width, 0);
    targetHeight_ = std::max(height, 0);
}

void RenderSystem::Register(MeshRenderer& r)
{
    if (r.handle_.valid()) return;
    r.handle_ = world_.Create();
    ++rendererChanges_;
    r.slot_ = static_cast<uint32_t>(parts_.size());
    PartSlot slot;
    slot.renderer = &r;
    slot.transform = &r.transform();
    slot.handle = r.handle_;
    parts_.push_back(std::move(slot));
}

void RenderSystem::Unregister(MeshRenderer& r)
{
    if (!r.handle_.valid()) return;
    world_.Destroy(r.handle_);
    r.handle_ = {};
    ++rendererChanges_;
    // The last part takes the place: the draw order comes from the sort, not the list.
    const uint32_t at = r.slot_;
    if (at >= parts_.size() || parts_[at].renderer != &r) return;
    if (at + 1 != parts_.size()) {
        parts_[at] = std::move(parts_.back());
        parts_[at].renderer->slot_ = at;
    }
    parts_.pop_back();
}

void RenderSystem::Register(SkinnedMeshRenderer& r)
{
    if (r.handle_.valid()) return;
    r.handle_ = world_.Create();
    r.carried_ = false;
    ++rendererChanges_;
    skinned_.push_back(&r);
}

void RenderSystem::Unregister(SkinnedMeshRenderer& r)
{
    if (r.handle_.valid()) ++rendererChanges_;
    world_.Destroy(r.handle_);
    r.handle_ = {};
    // Not drawn while disabled; placed again (and its poser asked first) when enabled.
    r.visible_ = false;
    r.carried_ = false;
    for (RenderHandle h : r.subHandles_) world_.Destroy(h);
    r.subHandles_.clear();
    skinned_.erase(std::remove(skinned_.begin(), skinned_.end(), &r), skinned_.end());
}

void RenderSystem::Register(Light& l)
{
    if (std::find(lights_.begin(), lights_.end(), &l) == lights_.end()) lights_.push_back(&l);
    if (lights_.size() > 1 && !warnedSecondLight_) {
        warnedSecondLight_ = true;
        Debug::LogWarning("Light: a scene has one sun; " + l.gameObject().path() + " is ignored while " +
                              lights_.front()->gameObject().path() + " shines",
                          &l);
    }
}

void RenderSystem::Unregister(Light& l)
{
    lights_.erase(std::remove(lights_.begin(), lights_.end(), &l), lights_.end());
    if (lights_.size() <= 1) warnedSecondLight_ = false;
}

void RenderSystem::Register(Tube& t)
{
    if (std::find(tubes_.begin(), tubes_.end(), &t) == tubes_.end()) tubes_.push_back(&t);
}

void RenderSystem::Unregister(Tube& t)
{
    tubes_.erase(std::remove(tubes_.begin(), tubes_.end(), &t), tubes_.end());
}

void RenderSystem::ReleaseMesh(const Mesh& mesh)
{
    backend_->ReleaseMesh(mesh);
}

namespace {

// Position, rotation and scale in one walk up the parents: a rigid part deep
// in a rig is read every frame, and three walks cost three times the misses.
Matrix4 WorldMatrix(const Transform& t)
{
    Vector3 position = t.localPosition();
    Quaternion rotation = t.localRotation();
    Vector3 scale = t.localScale();
    for (const Transform* p = t.parent(); p; p = p->parent()) {
        position = p->localRotation() * Vector3::Scale(p->localScale(), position) + p->localPosition();
        rotation = p->localRotation() * rotation;
        scale = Vector3::Scale(p->localScale(), scale);
    }
    return Matrix4::TRS(position, rotation, scale);
}

Matrix4 LocalMatrix(const Transform& t)
{
    return Matrix4::TRS(t.localPosition(), t.localRotation(), t.localScale());
}

// The whole product of the local poses up to the top: a bone whose parent is
// not among the renderer's bones.
Matrix4 WorldMatrixByWalk(const Transform& t)
{
    Matrix4 world = LocalMatrix(t);
    for (const Transform* p = t.parent(); p; p = p->parent()) world = Matrix4::MultiplyAffine(LocalMatrix(*p), world);
    return world;
}

// What the entity of sub-mesh `index` draws: the range, the material, the shadows.
void SetSubMesh(RenderEntity& e, const SkinnedMeshRenderer& r, size_t index)
{
    const Mesh& mesh = *r.sharedMesh.get();
    e.mesh = &mesh;
    e.meshVersion = mesh.version();
    e.world = Matrix4::Identity();
    const Mesh::SubMesh range = index < mesh.subMeshes.size() ? mesh.subMeshes[index] : Mesh::SubMesh{};
    e.firstIndex = range.firstIndex;
    e.indexCount = range.indexCount;
    const Material plain;
    const Material& material = index < r.materials.size() ? r.materials[index] : plain;
    if (!(e.material == material)) e.material = material;
    e.castShadows = r.castShadows;
    e.receiveShadows = r.receiveShadows;
}

Matrix4 ZeroMatrix()
{
    Matrix4 m;
    for (float& v : m.m) v = 0;
    return m;
}

void Prefetch(const void* p)
{
    if (p) __builtin_prefetch(p);
}

// An unseen renderer's kept box is its pose when it went out of view; its
// animator, culled meanwhile, would have swung the limbs elsewhere. Looking a
// quarter of the box further out finds a leg reaching into the view before
// the kept body does.
BoundingBox Widened(const BoundingBox& box)
{
    BoundingBox out = box;
    const Vector3 margin = box.extents() * 0.25f;
    out.min = box.min - margin;
    out.max = box.max + margin;
    return out;
}

// The bones' change counts less the renderer's own, summed: what moving the
// renderer does not change, and any write to a bone under it does.
template <class BoneAt>
uint32_t BoneChanges(size_t count, const Transform& self, BoneAt bone)
{
    const uint32_t own = self.changeCount();
    uint32_t sum = 0;
    for (size_t i = 0; i < count; ++i) {
        if (const Transform* t = bone(i)) sum += t->changeCount() - own;
    }
    return sum;
}

}  // namespace

// Thousands of parts lie scattered in memory, and each one's renderer,
// transform and filter are read one after the other: asking for them a few
// parts ahead lets the waits overlap instead of adding up.
void RenderSystem::PrefetchAhead(size_t i) const
{
    constexpr size_t kAhead = 8;
    const size_t count = parts_.size();
    if (i + 2 * kAhead < count) {
        const char* far = reinterpret_cast<const char*>(parts_[i + 2 * kAhead].renderer);
        Prefetch(far);
        Prefetch(far + 64);
        Prefetch(parts_[i + 2 * kAhead].transform);
    }
    if (i + kAhead < count) {
        const MeshRenderer& near = *parts_[i + kAhead].renderer;
        Prefetch(near.filter_.record());
        Prefetch(near.meshSlot_);
    }
    if (i + kAhead / 2 < count) {
        const MeshRenderer& next = *parts_[i + kAhead / 2].renderer;
        if (const detail::LifeRecord* record = next.filter_.record()) Prefetch(record->target);
    }
}

// A skinned renderer reaches its bones through its lists and their life
// records, each in its own place in memory: asked for in stages over the next
// renderers (the renderer's lines, its lists, the records), those loads are
// under way while this renderer's bones are placed. Measured: about a fifth
// off the skinned sync of the 1,000-animal bench.
void RenderSystem::PrefetchSkinnedAhead(size_t i) const
{
    const size_t count = skinned_.size();
    if (i + 3 < count) {
        // The lists' heads and the handle lie past the component's first line.
        const char* r = reinterpret_cast<const char*>(skinned_[i + 3]);
        Prefetch(r + 64);
        Prefetch(r + 128);
    }
    if (i + 2 < count) {
        Prefetch(skinned_[i + 2]->bones.data());
        Prefetch(skinned_[i + 2]->parents_.data());
    }
    if (i + 2 < count) Prefetch(skinned_[i + 2]->boneTargets_.data());
    if (i + 1 < count) {
        const SkinnedMeshRenderer& next = *skinned_[i + 1];
        // Out of view with a poser, it will not read its bones.
        if (next.carried_ && next.poser_ && !next.updateWhenOffscreen) return;
        if (next.bonesDestroyed_ == Object::destroyedCount()) {
            for (const SkinnedMeshRenderer::BoneTarget& bone : next.boneTargets_) {
                if (bone.transform) bone.transform->PrefetchLocals();
            }
        } else {
            for (const Ref<Transform>& bone : next.bones) Prefetch(bone.record());
        }
    }
}

// An unseen renderer whose bones nobody has written stays unseen while its
// kept box, moved by its own transform, stays out of the view: then only that
// box moves, and neither its bones nor its palette are touched.
bool RenderSystem::StaysOutOfView(SkinnedMeshRenderer& r, RenderEntity& e)
{
    if (!r.carried_ || r.updateWhenOffscreen || !cull_.valid) return false;
    const Mesh* mesh = r.sharedMesh.get();
    if (!mesh || e.mesh != mesh || e.meshVersion != mesh->version() || e.castShadows != r.castShadows) return false;
    const size_t count = r.bones.size();
    if (!r.BoneTargetsKnown()) return false;
    const Transform& self = r.transform();
    // A poser is the one that moves these bones while they are unseen; only
    // bones nobody vouches for are watched (their counts cost a walk up the
    // parents of each bone, a miss at every step).
    if (!r.poser_ &&
        BoneChanges(count, self, [&](size_t i) { return r.boneTargets_[i].transform; }) != r.boneChanges_)
        return false;
    const BoundingBox carried = r.localBounds_.Transformed(WorldMatrixByWalk(self));
    if (Seen(Widened(carried), r.castShadows)) return false;
    e.worldBounds = carried;
    for (RenderHandle h : r.subHandles_) {
        if (RenderEntity* sub = world_.Get(h)) sub->worldBounds = carried;
    }
    return true;
}

void RenderSystem::SyncSkinned(SkinnedMeshRenderer& r)
{
    const Mesh* mesh = r.sharedMesh.get();
    // One entity per sub-mesh, made before any entity is held: making one may move them all.
    const size_t subMeshes = mesh && mesh->subMeshes.size() > 1 ? mesh->subMeshes.size() : 1;
    while (r.subHandles_.size() + 1 < subMeshes) r.subHandles_.push_back(world_.Create());
    while (r.subHandles_.size() + 1 > subMeshes) {
        world_.Destroy(r.subHandles_.back());
        r.subHandles_.pop_back();
    }
    RenderEntity* e = world_.Get(r.handle_);
    if (!e) return;
    if (StaysOutOfView(r, *e)) return;
    // Coming into view (or placed while unseen): what culled its pose writes it now.
    if (!r.visible_ && r.poser_) r.poser_->PoseBonesForView();
    r.carried_ = false;
    const size_t count = r.bones.size();
    if (count > static_cast<size_t>(SkinnedMeshRenderer::kMaxBones)) {
        if (!r.warnedBones_) {
            r.warnedBones_ = true;
            Debug::LogError("SkinnedMeshRenderer: " + r.gameObject().path() + " has " + std::to_string(count) +
                                " bones, more than the " + std::to_string(SkinnedMeshRenderer::kMaxBones) +
                                " one draw can take; it is not drawn",
                            &r);
        }
        mesh = nullptr;
    }
    if (!mesh || mesh->boneIndices.empty() || count == 0) {
        r.visible_ = !cull_.valid;
        e->mesh = nullptr;
        e->worldBounds = BoundingBox{};
        world_.Palette(r.handle_, 0);
        for (RenderHandle h : r.subHandles_) {
            if (RenderEntity* sub = world_.Get(h)) sub->mesh = nullptr;
        }
        return;
    }
    SetSubMesh(*e, r, 0);

    Matrix4* palette = world_.Palette(r.handle_, static_cast<uint32_t>(count));
    if (boneScratch_.size() < count) {
        boneScratch_.resize(count);
        boneLocalScratch_.resize(count);
        boneWorldScratch_.resize(count);
    }
    if (r.parents_.size() != count) r.parents_.assign(count, kParentUnknown);
    // Gathered first, one step at a time: within a step no load waits for
    // another, so a dozen bones' misses overlap instead of following each other.
    if (!r.BoneTargetsKnown()) {
        r.boneTargets_.resize(count);
        for (size_t i = 0; i < count; ++i) r.boneTargets_[i] = {r.bones[i].record(), r.bones[i].get()};
        r.bonesDestroyed_ = Object::destroyedCount();
    }
    for (size_t i = 0; i < count; ++i) boneScratch_[i] = r.boneTargets_[i].transform;
    for (size_t i = 0; i < count; ++i) {
        const Transform* bone = boneScratch_[i];
        BoneLocal& local = boneLocalScratch_[i];
        if (!bone) continue;
        local.position = bone->localPosition();
        local.rotation = bone->localRotation();
        local.scale = bone->localScale();
        local.parent = bone->parent();
    }
    const std::vector<Matrix4>& bind = mesh->bindposes;
    const std::vector<BoundingBox>& boxes = mesh->boneBounds();
    const Transform* self = &r.transform();
    Matrix4 selfWorld;
    bool selfPlaced = false;
    BoundingBox bounds;
    for (size_t i = 0; i < count; ++i) {
        const Transform* bone = boneScratch_[i];
        if (!bone) {
            // Its vertices collapse to one point: no triangle of them is drawn.
            palette[i] = ZeroMatrix();
            continue;
        }
        const BoneLocal& local = boneLocalScratch_[i];
        int16_t& parent = r.parents_[i];
        const bool stale = parent == kParentUnknown ||
                           (parent >= 0 && boneScratch_[static_cast<size_t>(parent)] != local.parent) ||
                           (parent == kParentIsRenderer && local.parent != self);
        if (stale) {
            parent = local.parent && local.parent == self ? kParentIsRenderer : kParentByWalk;
            for (size_t j = 0; j < i; ++j) {
                if (boneScratch_[j] && boneScratch_[j] == local.parent) parent = static_cast<int16_t>(j);
            }
        }
        Matrix4& world = boneWorldScratch_[i];
        const Matrix4 own = Matrix4::TRS(local.position, local.rotation, local.scale);
        if (parent >= 0) {
            world = Matrix4::MultiplyAffine(boneWorldScratch_[static_cast<size_t>(parent)], own);
        } else if (parent == kParentIsRenderer) {
            if (!selfPlaced) {
                selfWorld = WorldMatrixByWalk(*self);
                selfPlaced = true;
            }
            world = Matrix4::MultiplyAffine(selfWorld, own);
        } else {
            world = WorldMatrixByWalk(*bone);
        }
        palette[i] = i < bind.size() ? Matrix4::MultiplyAffine(world, bind[i]) : world;
        if (i < boxes.size() && !boxes[i].empty()) {
            const BoundingBox box = boxes[i].Transformed(world);
            bounds.Encapsulate(box.min);
            bounds.Encapsulate(box.max);
        }
    }
    e->worldBounds = bounds;
    r.visible_ = !cull_.valid || Seen(bounds, r.castShadows);
    if (!r.visible_) {
        // Going out of view: the box in the renderer's own space, and the
        // bones' counts, to carry and to check while it stays out.
        if (!selfPlaced) selfWorld = WorldMatrixByWalk(*self);
        const Matrix4 toSelf = selfWorld.InverseAffine();
        BoundingBox local;
        for (size_t i = 0; i < count; ++i) {
            if (!boneScratch_[i] || i >= boxes.size() || boxes[i].empty()) continue;
            const BoundingBox box = boxes[i].Transformed(Matrix4::MultiplyAffine(toSelf, boneWorldScratch_[i]));
            local.Encapsulate(box.min);
            local.Encapsulate(box.max);
        }
        r.localBounds_ = local;
        r.boneChanges_ = BoneChanges(count, *self, [&](size_t i) { return boneScratch_[i]; });
        r.carried_ = true;
    }
    for (size_t k = 0; k < r.subHandles_.size(); ++k) {
        RenderEntity* sub = world_.Get(r.subHandles_[k]);
        if (!sub) continue;
        SetSubMesh(*sub, r, k + 1);
        sub->worldBounds = bounds;
        world_.SharePalette(r.handle_, r.subHandles_[k]);
    }
}

void RenderSystem::PlaceLight()
{
    light_ = LightState{};
    if (!lights_.empty()) {
        const Light& l = *lights_.front();
        light_.direction = l.transform().forward().normalized();
        light_.color = l.color;
        light_.intensity = l.intensity;
        light_.ambient = l.ambientColor;
        light_.fogColor = l.fogColor;
        light_.fogStart = l.fogStart;
        light_.fogEnd = std::max(l.fogEnd, l.fogStart + 0.01f);
        light_.skyTop = l.skyTopColor;
        light_.skyHorizon = l.skyHorizonColor;
        light_.shadows = l.shadows;
        light_.shadowStrength = l.shadowStrength;
        light_.present = true;
    } else {
        // No sun: a soft light from above so that a bare scene still shows its shapes.
        light_.direction = Vector3{0.3f, -1, 0.4f}.normalized();
    }
}

void RenderSystem::Sync(int width, int height)
{
    const double start = Seconds();
    for (Tube* t : tubes_) t->Rebuild();
    // The view and the light before the renderers: a skinned renderer out of
    // what this frame will draw leaves its bones alone.
    PlaceLight();
    PlaceView(width, height);
    cull_ = CullVolume::For(view_, quality_.drawDistance, quality_.shadows && light_.shadows,
                            quality_.shadowDistance);
    const size_t count = parts_.size();
    for (size_t i = 0; i < count; ++i) {
        PrefetchAhead(i);
        PartSlot& part = parts_[i];
        MeshRenderer& r = *part.renderer;
        // The filter is looked up once; a filter added later is found on the
        // next frame, a destroyed one empties the reference.
        const MeshFilter* filter = r.filter_.get();
        if (!filter) {
            r.filter_ = r.GetComponent<MeshFilter>();
            filter = r.filter_.get();
            r.meshSlot_ = filter ? &filter->mesh : nullptr;
        }
        const Mesh* mesh = filter ? filter->mesh.get() : nullptr;
        const uint32_t meshVersion = mesh ? mesh->version() : 0;
        const uint32_t changes = part.transform->changeCount();
        const bool steady = part.read && changes == part.changes && mesh == part.mesh &&
                            meshVersion == part.meshVersion && r.castShadows == part.castShadows &&
                            r.receiveShadows == part.receiveShadows && r.material == part.material;
        if (steady) continue;
        RenderEntity* e = world_.Get(part.handle);
        if (!e) continue;
        const Matrix4 world = WorldMatrix(*part.transform);
        e->world = world;
        e->mesh = mesh;
        e->meshVersion = meshVersion;
        e->worldBounds = mesh ? mesh->bounds().Transformed(world) : BoundingBox{};
        if (!(e->material == r.material)) e->material = r.material;
        e->castShadows = r.castShadows;
        e->receiveShadows = r.receiveShadows;
        part.changes = changes;
        part.mesh = mesh;
        part.meshVersion = meshVersion;
        if (!(part.material == r.material)) part.material = r.material;
        part.castShadows = r.castShadows;
        part.receiveShadows = r.receiveShadows;
        part.read = true;
    }
    for (size_t i = 0; i < skinned_.size(); ++i) {
        PrefetchSkinnedAhead(i);
        SyncSkinned(*skinned_[i]);
    }

    timings_.sync = Seconds() - start;
}

void RenderSystem::PlaceView(int width, int height)
{
    view_.width = width;
    view_.height = height;
    const Camera* camera = Camera::main();
    view_.valid = camera != nullptr && width > 0 && height > 0;
    if (!view_.valid) return;
    const Transform& t = camera->transform();
    view_.position = t.position();
    const Quaternion rotation = t.rotation();
    view_.forward = rotation * Vector3::forward();
    view_.fieldOfView = camera->fieldOfView();
    view_.nearPlane = std::max(camera->nearClipPlane, 0.01f);
    view_.farPlane = std::max(camera->farClipPlane, view_.nearPlane + 0.01f);
    view_.view = Matrix4::View(view_.position, rotation);
    view_.projection = Matrix4::Perspective(view_.fieldOfView, static_cast<float>(width) / static_cast<float>(height),
                                            view_.nearPlane, view_.farPlane);
    view_.viewProjection = view_.projection * view_.view;
}

void RenderSystem::Draw()
{
    const int width = view_.width, height = view_.height;
    const double start = Seconds();
    world_.BuildDrawList(cull_, view_, drawList_);
    world_.CollectShadowCasters(cull_, shadowList_);
    Engine* engine = Engine::currentOrNull();
    particles_.Build(engine ? static_cast<const ParticleWorld*>(engine->subsystem(SubsystemSlot::Particles)) : nullptr,
                     view_);
    const double culled = Seconds();
    timings_.cull = culled - start;
    RenderFrame frame;
    frame.world = &world_;
    frame.particles = &particles_;
    frame.opaqueAndTransparent = &drawList_;
    frame.shadowCasters = &shadowList_;
    if (backend_->drawsPictures()) {
        canvasRenderer_.Build(ui_);
        frame.ui = &ui_;
    }
    const double laidOut = Seconds();
    timings_.canvas = laidOut - culled;
    frame.view = view_;
    frame.light = light_;
    frame.quality = quality_;
    frame.width = width;
    frame.height = height;
    frame.uiWidth = Screen::width() > 0 ? Screen::width() : width;
    frame.uiHeight = Screen::height() > 0 ? Screen::height() : height;
    backend_->Render(frame);
    timings_.submit = Seconds() - laidOut;
}

void RenderSystem::SyncAndDraw()
{
    Sync(targetWidth_ > 0 ? targetWidth_ : Screen::width(), targetHeight_ > 0 ? targetHeight_ : Screen::height());
    Draw();
}

void RenderSystem::LateFrame(float)
{
    // Runs that draw on demand bring the world up to date when they draw.
    if (!continuous_) return;
    SyncAndDraw();
}

void RenderSystem::DrawNow()
{
    SyncAndDraw();
}

}  // namespace sq
