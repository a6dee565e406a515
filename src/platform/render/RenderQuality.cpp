#include "platform/render/RenderQuality.h"

namespace sq {

RenderQuality RenderQuality::ForLevel(int level)
{
    RenderQuality q;
    if (level <= 0) {
        q.shadows = false;
        q.shadowMapSize = 512;
        q.drawDistance = 120;
        q.antiAliasing = 0;
        q.resolutionScale = 0.75f;
    } else if (level == 1) {
        q.shadows = true;
        q.shadowMapSize = 1024;
        q.shadowDistance = 30;
        q.drawDistance = 200;
        q.antiAliasing = 0;
        q.resolutionScale = 1;
    } else {
        q.shadows = true;
        q.shadowMapSize = 2048;
        q.shadowDistance = 50;
        q.drawDistance = 400;
        q.antiAliasing = 4;
        q.resolutionScale = 1;
    }
    return q;
}

}  // namespace sq
