/*
 * Counts frames and keeps the last draw list's size; no list counts as zero.
 */
#include "platform/render/null/NullBackend.h"

namespace sq {

void NullBackend::Render(const RenderFrame& frame)
{
    ++frames_;
    lastDraws_ = frame.opaqueAndTransparent ? frame.opaqueAndTransparent->size() : 0;
}

}  // namespace sq
