#pragma once

#include <cstdint>
#include <vector>

#include "platform/render/ParticleDrawList.h"
#include "platform/render/RenderQuality.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/UiDrawList.h"

namespace sq {

class Mesh;

// Everything one frame draws, handed to the backend at the end of the frame.
struct RenderFrame {
    const RenderWorld* world = nullptr;
    const std::vector<DrawItem>* opaqueAndTransparent = nullptr;  // sorted, culled
    const std::vector<DrawItem>* shadowCasters = nullptr;
    const ParticleDrawList* particles = nullptr;  // blended after the meshes, before the canvases
    const UiDrawList* ui = nullptr;  // the canvases, drawn over everything
    ViewState view;
    LightState light;
    RenderQuality quality;
    int width = 0, height = 0;  // pixels of the target
    // The screen size the canvases are laid out in (the game's drawing
    // resolution); stretched over the target when it differs.
    int uiWidth = 0, uiHeight = 0;
};

// Where frames go: the GPU (render/gl) or nowhere (render/null, for tests and
// headless runs). A small interface: one call per frame and the bookkeeping
// around it.
class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual const char* name() const = 0;
    virtual void Render(const RenderFrame& frame) = 0;
    // Whether frames become pictures (the canvases are then laid out for it).
    virtual bool drawsPictures() const { return false; }
    // The mesh is going away: drop what was uploaded for it.
    virtual void ReleaseMesh(const Mesh& /*mesh*/) {}
    // The last frame's pixels, RGBA rows from the top; false where nothing is drawn.
    virtual bool ReadPixels(std::vector<uint8_t>& /*rgba*/, int& /*width*/, int& /*height*/) { return false; }
};

}  // namespace sq
