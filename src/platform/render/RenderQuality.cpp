#include "platform/render/RenderQuality.h"

#include <algorithm>
#include <iterator>

namespace sq {

RenderQuality RenderQuality::ForLevel(int level)
{
    // One row per level the settings list names (Very Low .. Ultra). The
    // player's first settings pick Low, which must hold 60 frames a second
    // on a modest device: one filtered shadow tap, no multisampling. The
    // view is drawn at full size on every level: a scaled view costs a
    // stretch pass that a software rasteriser pays more for than it saves.
    struct Row {
        bool shadows;
        int shadowMapSize, shadowTaps;
        float shadowDistance, drawDistance;
        int antiAliasing;
    };
    static constexpr Row kRows[] = {
        {false, 512, 1, 20, 100, 0},   // Very Low
        {true, 1024, 1, 30, 150, 0},   // Low
        {true, 1024, 4, 40, 200, 0},   // Medium
        {true, 2048, 4, 50, 300, 2},   // High
        {true, 2048, 4, 60, 400, 4},   // Very High
        {true, 4096, 4, 80, 500, 4},   // Ultra
    };
    const Row& r = kRows[std::clamp(level, 0, static_cast<int>(std::size(kRows)) - 1)];
    RenderQuality q;
    q.shadows = r.shadows;
    q.shadowMapSize = r.shadowMapSize;
    q.shadowTaps = r.shadowTaps;
    q.shadowDistance = r.shadowDistance;
    q.drawDistance = r.drawDistance;
    q.antiAliasing = r.antiAliasing;
    q.resolutionScale = 1;
    return q;
}

}  // namespace sq
