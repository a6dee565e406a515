#pragma once

#include <memory>
#include <vector>

#include "platform/core/Subsystem.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/RenderQuality.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/CanvasRenderer.h"
#include "platform/render/ParticleDrawList.h"
#include "platform/render/UiDrawList.h"

namespace sq {

class Light;
class Mesh;
class MeshRenderer;
class SkinnedMeshRenderer;
class Transform;
class Tube;

// Where the last drawn frame's time went on the main thread, in seconds.
struct RenderTimings {
    double sync = 0;    // tubes rebuilt, changed renderers read back, the light
    double cull = 0;    // view placed, draw, shadow and particle lists built
    double canvas = 0;  // the canvases laid out
    double submit = 0;  // the backend's work (on a software rasteriser: vertices and binning)
};

// The render slot of the frame. Renderer components register here while
// enabled; at the end of the frame it rebuilds the tubes, reads back what
// changed into the render world, places the view on the main camera, culls
// and sorts one draw list and hands it to the backend. The lists are kept
// from frame to frame: a steady scene allocates nothing.
class RenderSystem final : public Subsystem {
public:
    RenderSystem();
    explicit RenderSystem(std::unique_ptr<RenderBackend> backend);
    ~RenderSystem() override;

    // The running engine's render system (installed with the null backend on first use).
    static RenderSystem& Get();
    static RenderSystem* currentOrNull();

    void LateFrame(float unscaledDt) override;

    void SetBackend(std::unique_ptr<RenderBackend> backend);
    RenderBackend& backend() const { return *backend_; }

    // Quality level 0..2 (see RenderQuality::ForLevel), or explicit settings.
    void SetQualityLevel(int level);
    void SetQuality(const RenderQuality& quality) { quality_ = quality; }
    const RenderQuality& quality() const { return quality_; }

    // Draw every frame (the player's window), or only on DrawNow (scripts,
    // which take pictures now and then, and pay for the render world only then).
    void SetContinuous(bool on) { continuous_ = on; }

    // The size frames are drawn at; 0 x 0 follows the screen.
    void SetTargetSize(int width, int height);

    // Brings the render world up to date and draws one frame now, without
    // advancing the world (screenshots, benchmarks).
    void DrawNow();

    // Registration by the components' OnEnable / OnDisable.
    void Register(MeshRenderer& r);
    void Unregister(MeshRenderer& r);
    void Register(SkinnedMeshRenderer& r);
    void Unregister(SkinnedMeshRenderer& r);
    void Register(Light& l);
    void Unregister(Light& l);
    void Register(Tube& t);
    void Unregister(Tube& t);
    void ReleaseMesh(const Mesh& mesh);

    // What the last frame drew (tests and the inspector read these).
    const RenderWorld& world() const { return world_; }
    const std::vector<DrawItem>& drawList() const { return drawList_; }
    const UiDrawList& uiDrawList() const { return ui_; }
    const ParticleDrawList& particleDrawList() const { return particles_; }
    const ViewState& view() const { return view_; }
    const LightState& light() const { return light_; }
    const Light* activeLight() const { return lights_.empty() ? nullptr : lights_.front(); }
    size_t rendererCount() const { return parts_.size() + skinned_.size(); }
    // Counts every registration and unregistration of a mesh or skinned
    // renderer: who keeps a list of renderers knows when to look again.
    uint64_t rendererChanges() const { return rendererChanges_; }
    const RenderTimings& timings() const { return timings_; }

private:
    void Sync(int width, int height);
    void PlaceLight();
    void PrefetchAhead(size_t i) const;
    void PrefetchSkinnedAhead(size_t i) const;
    void SyncSkinned(SkinnedMeshRenderer& r);
    bool StaysOutOfView(SkinnedMeshRenderer& r, RenderEntity& e);
    // Drawn, or casting a shadow into the view, with these bounds.
    bool Seen(const BoundingBox& bounds, bool castShadows) const
    {
        return cull_.Sees(bounds) || (castShadows && cull_.ShadowReaches(bounds));
    }
    void PlaceView(int width, int height);
    void Draw();
    void SyncAndDraw();

    std::unique_ptr<RenderBackend> backend_;
    RenderWorld world_;
    RenderQuality quality_;
    // What the loop over mesh renderers needs of each, side by side: a part
    // whose transform's change count, mesh and settings are as they were
    // when last read is passed over without touching its entity.
    struct PartSlot {
        MeshRenderer* renderer = nullptr;
        const Transform* transform = nullptr;
        RenderHandle handle;
        uint32_t changes = 0;  // the transform's change count when last read
        uint32_t meshVersion = 0;
        const Mesh* mesh = nullptr;
        Material material;
        bool castShadows = true, receiveShadows = true;
        bool read = false;  // false until the first read
    };
    std::vector<PartSlot> parts_;
    std::vector<SkinnedMeshRenderer*> skinned_;
    // One skinned renderer's bones this frame, kept to place each child from its parent.
    struct BoneLocal {
        Vector3 position;
        Quaternion rotation;
        Vector3 scale;
        const Transform* parent = nullptr;
    };
    std::vector<const Transform*> boneScratch_;
    std::vector<BoneLocal> boneLocalScratch_;
    std::vector<Matrix4> boneWorldScratch_;
    std::vector<Light*> lights_;
    std::vector<Tube*> tubes_;
    std::vector<DrawItem> drawList_, shadowList_;
    CanvasRenderer canvasRenderer_;
    UiDrawList ui_;
    ParticleDrawList particles_;
    ViewState view_;
    CullVolume cull_;  // of view_, placed before the sync: skinned renderers out of it skip their bones
    LightState light_;
    RenderTimings timings_;
    int targetWidth_ = 0, targetHeight_ = 0;
    uint64_t rendererChanges_ = 0;
    bool warnedSecondLight_ = false;
    bool continuous_ = true;
};

}  // namespace sq
