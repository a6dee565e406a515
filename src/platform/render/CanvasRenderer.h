#pragma once

#include <string_view>
#include <vector>

#include "platform/render/UiDrawList.h"
#include "platform/services/AdBanner.h"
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
// shadow under light text so it reads over the 3D view. The ad SDK's banners
// and full-screen ads go over everything. Storage is kept from frame to frame.
class CanvasRenderer {
public:
    void Build(UiDrawList& out);

    // Lays `text` out in `rect` (pixels) at `pixelSize`, calling
    // emit(glyph box min, max, uv min, max) for each visible glyph.
    // Returns the laid-out lines' count.
    template <class Emit>
    static int LayoutText(const FontAtlas& font, std::string_view text, const Rect& rect, float pixelSize,
                          int anchor, float lineSpacing, Emit&& emit);

    // The laid-out block of `text` wrapped at `width` (pixels) at `pixelSize`:
    // its lines, its widest line and its height from the first line's ascent
    // to the last line's descent.
    struct TextExtent {
        int lines = 0;
        float width = 0, height = 0;
    };
    static TextExtent MeasureText(const FontAtlas& font, std::string_view text, float width, float pixelSize,
                                  float lineSpacing);
    // The largest whole size from `minSize` to `maxSize` (canvas units, drawn
    // at `scale` pixels each) at which `text` fits `rect`, else `minSize`.
    static int BestFitSize(const FontAtlas& font, std::string_view text, const Rect& rect, int minSize, int maxSize,
                           float scale, float lineSpacing);

private:
    static constexpr int kMaxLines = 64;
    struct TextLine {
        size_t begin, end;  // bytes of the text
        float width;        // pixels
    };
    static int BreakLines(const FontAtlas& font, std::string_view text, float width, float size, TextLine* lines,
                          int capacity);

    void DrawImage(const Image& image, UiDrawList& out);
    void DrawText(const Text& text, UiDrawList& out);
    // The ad SDK's banners, then its full-screen ad with the close button, over every canvas.
    void DrawAds(UiDrawList& out);
    // A bold line centred in `r`, at most `pixelSize` tall, smaller if it would not fit.
    static void DrawLabel(std::string_view label, const Rect& r, float pixelSize, Color color, UiDrawList& out);

    std::vector<Canvas*> canvases_;
    std::vector<AdBanner> banners_;
    std::vector<Transform*> stack_;
};

}  // namespace sq
