#pragma once

namespace sq {

// What a quality level draws. Level 0 is the lowest; see ForLevel.
struct RenderQuality {
    bool shadows = true;
    int shadowMapSize = 1024;     // pixels a side
    int shadowTaps = 1;           // filtered shadow-map taps a pixel: 1 (hard-edged 2x2) or 4 (softer)
    float shadowDistance = 40;    // metres from the camera that cast and receive shadows
    float drawDistance = 250;     // metres; farther objects are culled
    int antiAliasing = 2;         // multisamples: 0, 2 or 4
    float resolutionScale = 1;    // 3D view size over the window's; the canvases stay sharp

    // Level 0 (Very Low) to 5 (Ultra), as the quality settings name them;
    // values outside are clamped.
    static RenderQuality ForLevel(int level);
};

}  // namespace sq
