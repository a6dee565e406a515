#pragma once

#include <string_view>
#include <vector>

#include "platform/render/UiDrawList.h"
#include "platform/ui/Rect.h"

namespace sq {

class Canvas;
class FontAtlas;
class Image;
class Text;
class Transform;

// Lays the canvases out as triangles: every shown canvas over the screen in
// sort order (scene order among equals), each one's graphics in hierarchy
// order, later ones on top. Images draw simple, sliced or filled
// (horizontal, vertical, radial); texts are laid out with real glyph metrics,
// wrapped at their rectangle's width and aligned in it, with a soft dark
// shadow under light text so it reads over the 3D view. Storage is kept from
// frame to frame.
class CanvasRenderer {
public:
    void Build(UiDrawList& out);

    // Lays `text` out in `rect` (pixels) at `pixelSize`, calling
    // emit(glyph box min, max, uv min, max) for each visible glyph.
    // Returns the laid-out lines' count.
    template <class Emit>
    static int LayoutText(const FontAtlas& font, std::string_view text, const Rect& rect, float pixelSize,
                          int anchor, float lineSpacing, Emit&& emit);

private:
    void DrawImage(const Image& image, UiDrawList& out);
    void DrawText(const Text& text, UiDrawList& out);

    std::vector<Canvas*> canvases_;
    std::vector<Transform*> stack_;
};

}  // namespace sq
