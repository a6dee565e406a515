#pragma once

namespace sq {

// What a quality level draws. Level 0 is the lowest; see ForLevel.
struct RenderQuality {
    bool shadows = true;
    int shadowMapSize = 1024;     // pixels a side
    float shadowDistance = 40;    // metres from the camera that cast and receive shadows
    float drawDistance = 250;     // metres; farther objects are culled
    int antiAliasing = 2;         // multisamples: 0, 2 or 4
    float resolutionScale = 1;    // 3D view size over the window's; the canvases stay sharp

    // Level 0 (low) to 2 (high); values outside are clamped.
    static RenderQuality ForLevel(int level);
};

}  // namespace sq
