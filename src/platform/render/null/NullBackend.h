#pragma once

#include <cstdint>

#include "platform/render/RenderBackend.h"

namespace sq {

// The headless renderer: the render world is kept and culled as usual, and
// nothing is drawn. Every test and the headless console use it.
class NullBackend final : public RenderBackend {
public:
    const char* name() const override { return "null"; }
    void Render(const RenderFrame& frame) override;

    uint64_t framesRendered() const { return frames_; }
    size_t lastDrawCount() const { return lastDraws_; }

private:
    uint64_t frames_ = 0;
    size_t lastDraws_ = 0;
};

}  // namespace sq
