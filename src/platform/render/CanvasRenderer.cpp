/*
 * Turns the UI into coloured, textured triangles in a UiDrawList, in painter's order: what is
 * added later lies on top. Build is the entry: it gathers root canvases from the event system's
 * graphics, sorts them, walks each tree, sends images and texts to DrawImage and DrawText, and
 * adds the ads last. Positions are screen pixels with y growing upward, while texture v grows
 * downward, so the uv pairs of pictures run the other way in y. Measuring, fitting and placing
 * text share BreakLines, so the lines that were measured are the lines drawn.
 */
#include "platform/render/CanvasRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/Assets.h"
#include "platform/core/GameObject.h"
#include "platform/core/Mathf.h"
#include "platform/core/Sprite.h"
#include "platform/core/Texture.h"
#include "platform/core/Transform.h"
#include "platform/render/FontAtlas.h"
#include "platform/render/Textures.h"
#include "platform/services/AdNetwork.h"
#include "platform/services/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace sq {

namespace {

// The next code point of UTF-8 text; bad bytes read as '?'.
uint32_t NextCodepoint(std::string_view s, size_t& i)
{
    // The index must be below s.size() on entry. It moves on by at least one byte even for bad
    // input, so a caller's loop ends.
    const auto c = static_cast<unsigned char>(s[i++]);
    if (c < 0x80) return c;
    // The first byte tells how many follow; 0x80 to 0xBF can only follow, so it is bad in first
    // place. The mask below keeps the first byte's payload: "é" is C3 A9, which gives 3, then 3 *
    // 64 + 41 = 233.
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    if (extra < 0) return '?';
    uint32_t cp = c & (0x3F >> extra);
    while (extra-- > 0) {
        // A cut or broken sequence gives one '?' and leaves i at the byte that did not belong,
        // which is then read afresh.
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return '?';
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}

// Where a ray from `c` at `angle` (radians, 0 = +x, counter-clockwise) leaves `r`.
Vector2 RayToRect(Vector2 c, float angle, const Rect& r)
{
    const float dx = std::cos(angle), dy = std::sin(angle);
    // t becomes the distance to the nearest side ahead, for a point inside the rectangle or on its
    // edge. Directions below 1e-6 are skipped because the cosine of a quarter turn comes out as
    // about -4e-8 in float: for a point on the left edge that division would give 0 and pull the
    // result back onto c.
    float t = 1e9f;
    if (dx > 1e-6f) t = std::min(t, (r.xMax() - c.x) / dx);
    if (dx < -1e-6f) t = std::min(t, (r.x - c.x) / dx);
    if (dy > 1e-6f) t = std::min(t, (r.yMax() - c.y) / dy);
    if (dy < -1e-6f) t = std::min(t, (r.y - c.y) / dy);
    return {c.x + dx * t, c.y + dy * t};
}

Vector2 Lerp2(Vector2 a, Vector2 b, Vector2 t)
{
    // Each axis has its own weight, and b may lie below a: from {0, 1} to {1, 0} with t {0.25,
    // 0.25} gives {0.25, 0.75}.
    return {a.x + (b.x - a.x) * t.x, a.y + (b.y - a.y) * t.y};
}

// Nine patches of `sprite` over `r`: its borders drawn `scale` pixels per
// sprite pixel, the middle stretched; `uv0`, `uv1` the sprite's corners in its texture.
void NineSlice(const Sprite& sprite, const Rect& r, float scale, Vector2 uv0, Vector2 uv1, Color color, UiDrawList& out)
{
    const Vector2 min = r.min(), max = r.max();
    float bl = static_cast<float>(sprite.borderLeft) * scale, br = static_cast<float>(sprite.borderRight) * scale;
    float bb = static_cast<float>(sprite.borderBottom) * scale, bt = static_cast<float>(sprite.borderTop) * scale;
    // A rectangle smaller than its borders shrinks them all alike, so round corners stay round.
    const float f = std::min({1.0f, r.width / std::max(bl + br, 1e-3f), r.height / std::max(bb + bt, 1e-3f)});
    // Borders of 20 and 20 on a width of 30 give f = 0.75, so each becomes 15 and the middle has
    // no width. The floor of 1e-3 above keeps absent borders from dividing by zero.
    bl *= f, br *= f, bb *= f, bt *= f;
    const float xs[4] = {min.x, min.x + bl, max.x - br, max.x};
    const float ys[4] = {min.y, min.y + bb, max.y - bt, max.y};
    const float sw = static_cast<float>(sprite.width), sh = static_cast<float>(sprite.height);
    // The texture is cut at the full border widths even when the borders on screen shrink, so each
    // corner still shows its whole picture.
    const float us[4] = {0, static_cast<float>(sprite.borderLeft) / sw, 1 - static_cast<float>(sprite.borderRight) / sw, 1};
    const float vs[4] = {0, static_cast<float>(sprite.borderBottom) / sh, 1 - static_cast<float>(sprite.borderTop) / sh, 1};
    const Texture* tex = sprite.texture.get();
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x) {
            out.Quad(tex, {xs[x], ys[y]}, {xs[x + 1], ys[y + 1]}, Lerp2(uv0, uv1, {us[x], vs[y]}),
                     Lerp2(uv0, uv1, {us[x + 1], vs[y + 1]}), color);
        }
    }
}

bool Bordered(const Sprite* sprite)
{
    return sprite && (sprite->borderLeft | sprite->borderRight | sprite->borderTop | sprite->borderBottom) != 0;
}

}  // namespace

// Breaks text into lines at newlines, and at the last space before `width`
// runs out (a word longer than the width keeps its own line). Returns the
// lines' count, at most `capacity`.
int CanvasRenderer::BreakLines(const FontAtlas& font, std::string_view text, float width, float size, TextLine* lines,
                               int capacity)
{
    // Lines are byte ranges without the space or newline that ended them. With advances of 1 and a
    // width of 5, "ab cd ef" overflows at 'e' and goes back to the space at 5: the lines are bytes
    // 0 to 5, 5 wide, and 6 to 8, 2 wide. Text beyond the capacity is left out.
    int count = 0;
    size_t i = 0;
    // The equal sign lets the end of the text make a line: "" gives one empty line, and "a\n"
    // gives two.
    while (i <= text.size() && count < capacity) {
        size_t lineStart = i, lastSpace = std::string_view::npos;
        float lineWidth = 0, widthAtSpace = 0;
        size_t j = i;
        bool broke = false;
        while (j < text.size()) {
            size_t k = j;
            const uint32_t cp = NextCodepoint(text, k);
            if (cp == '\n') {
                lines[count++] = {lineStart, j, lineWidth};
                i = k;
                broke = true;
                break;
            }
            const float adv = font.GlyphOf(cp).advance * size;
            if (cp == ' ') {
                lastSpace = j;
                widthAtSpace = lineWidth;
            }
            // A space itself does not break the line; it may hang past the width, and the next
            // visible character then breaks there.
            if (lineWidth + adv > width && lastSpace != std::string_view::npos && cp != ' ') {
                lines[count++] = {lineStart, lastSpace, widthAtSpace};
                i = lastSpace + 1;
                broke = true;
                break;
            }
            lineWidth += adv;
            j = k;
        }
        if (!broke) {
            lines[count++] = {lineStart, j, lineWidth};
            break;
        }
    }
    return count;
}

CanvasRenderer::TextExtent CanvasRenderer::MeasureText(const FontAtlas& font, std::string_view text, float width,
                                                       float size, float lineSpacing)
{
    TextLine lines[kMaxLines];
    const int count = BreakLines(font, text, width, size, lines, kMaxLines);
    TextExtent e;
    e.lines = count;
    for (int l = 0; l < count; ++l) e.width = std::max(e.width, lines[l].width);
    // Line spacing counts only between lines. With a line height of 1.2, ascent plus descent 1.1,
    // size 20, spacing 1 and 3 lines this is 48 + 22 = 70. LayoutText places its block by the same
    // sum, so change both together.
    e.height = font.lineHeight() * size * lineSpacing * static_cast<float>(count - 1) +
               (font.ascent() + font.descent()) * size;
    return e;
}

int CanvasRenderer::BestFitSize(const FontAtlas& font, std::string_view text, const Rect& rect, int minSize,
                                int maxSize, float scale, float lineSpacing)
{
    // An upper limit below the lower one is raised to it, so the search cannot start with lo above
    // hi.
    minSize = std::max(minSize, 1);
    maxSize = std::max(maxSize, minSize);
    // Half a pixel of slack, so a size that fits exactly is not lost to rounding.
    auto fits = [&](int size) {
        const TextExtent e = MeasureText(font, text, rect.width, static_cast<float>(size) * scale, lineSpacing);
        return e.width <= rect.width + 0.5f && e.height <= rect.height + 0.5f;
    };
    // Larger sizes wrap into more lines and grow wider, so the sizes that fit
    // run from the smallest up to one limit: find it by halving.
    if (!fits(minSize)) return minSize;
    int lo = minSize, hi = maxSize;  // lo fits
    while (lo < hi) {
        // Rounds up, since lo = mid must make progress: with lo 6 and hi 7 rounding down would try
        // 6 for ever. From 10 to 40 with a limit of 23 it tries 25, 17, 21, 23 and 24, and returns
        // 23.
        const int mid = lo + (hi - lo + 1) / 2;
        if (fits(mid))
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

// Calls emit once per visible glyph with its lower left and upper right corners in pixels and the
// matching texture corners. The caller decides what to draw, so DrawText can run the same layout
// for a shadow and for the text.
template <class Emit>
int CanvasRenderer::LayoutText(const FontAtlas& font, std::string_view text, const Rect& rect, float size, int anchor,
                               float lineSpacing, Emit&& emit)
{
    TextLine lines[kMaxLines];
    const int count = BreakLines(font, text, rect.width, size, lines, kMaxLines);
    const float lineHeight = font.lineHeight() * size * lineSpacing;
    const float block = lineHeight * static_cast<float>(count - 1) + (font.ascent() + font.descent()) * size;
    const int column = anchor % 3, row = anchor / 3;  // TextAnchor: upper, middle, lower rows
    // top is the upper edge of the text block, with y growing upward. An anchor of 5 is column 2,
    // row 1: right-aligned and centred in height.
    float top = row == 0 ? rect.yMax() : row == 1 ? rect.center().y + block * 0.5f : rect.y + block;
    for (int l = 0; l < count; ++l) {
        const TextLine& line = lines[l];
        float x = column == 0 ? rect.x : column == 1 ? rect.center().x - line.width * 0.5f : rect.xMax() - line.width;
        const float baseline = top - font.ascent() * size - lineHeight * static_cast<float>(l);
        size_t k = line.begin;
        while (k < line.end) {
            const FontAtlas::Glyph& g = font.GlyphOf(NextCodepoint(text, k));
            // A glyph without a box, as a space has, draws nothing but still moves x on.
            if (g.max.x > g.min.x) {
                emit(Vector2{x + g.min.x * size, baseline + g.min.y * size},
                     Vector2{x + g.max.x * size, baseline + g.max.y * size}, g.uvMin, g.uvMax);
            }
            x += g.advance * size;
        }
    }
    return count;
}

void CanvasRenderer::Build(UiDrawList& out)
{
    out.Clear();
    EventSystem* events = EventSystem::currentOrNull();
    // The canvas list and the stack are members but hold nothing from an earlier call: both are
    // emptied before use. Without an event system no canvas is drawn, though ads still are.
    canvases_.clear();
    if (events) {
        for (Graphic* g : events->graphics()) {
            if (!g->IsShown()) continue;
            Canvas* root = g->canvas() ? g->canvas()->rootCanvas() : nullptr;
            // Many graphics share a root, which must be listed once or its whole tree would be
            // drawn again. Nested canvases are reached by the walk from their root.
            if (root && std::find(canvases_.begin(), canvases_.end(), root) == canvases_.end()) canvases_.push_back(root);
        }
    }
    // Stable, so canvases with equal sorting order keep the order in which they were found.
    std::stable_sort(canvases_.begin(), canvases_.end(), [](const Canvas* a, const Canvas* b) {
        return a->effectiveSortingOrder() < b->effectiveSortingOrder();
    });
    for (Canvas* canvas : canvases_) {
        stack_.clear();
        stack_.push_back(&canvas->transform());
        while (!stack_.empty()) {
            Transform* t = stack_.back();
            stack_.pop_back();
            GameObject& go = t->gameObject();
            // Skipping here also drops the whole subtree, because the children have not been
            // pushed yet.
            if (!go.activeInHierarchy()) continue;
            if (const Image* image = go.GetComponent<Image>(); image && image->IsShown()) DrawImage(*image, out);
            if (const Text* text = go.GetComponent<Text>(); text && text->IsShown()) DrawText(*text, out);
            // Pushed last to first, so the first child is popped next and its subtree is finished
            // before the second child starts. Parents thus lie under their children, and later
            // siblings over earlier ones.
            for (int c = t->childCount() - 1; c >= 0; --c) stack_.push_back(&t->GetChild(c));
        }
    }

    DrawAds(out);
}

void CanvasRenderer::DrawLabel(std::string_view label, const Rect& r, float pixelSize, Color color, UiDrawList& out)
{
    const FontAtlas* font = FontAtlas::Default(true);
    if (!font) return;
    const Texture* atlas = &font->texture();
    // pixelSize is an upper limit: the label shrinks toward 6 to fit. Sizes here are already
    // pixels, so the scale is 1.
    const int size = BestFitSize(*font, label, r, 6, std::max(6, static_cast<int>(pixelSize)), 1, 1);
    LayoutText(*font, label, r, static_cast<float>(size), static_cast<int>(TextAnchor::MiddleCenter), 1,
               [&](Vector2 a, Vector2 b, Vector2 ua, Vector2 ub) { out.Quad(atlas, a, b, ua, ub, color); });
}

void CanvasRenderer::DrawAds(UiDrawList& out)
{
    // Banners over the game, where the SDK places them: a light strip marked as an ad.
    AdNetwork::Banners(banners_);
    const Color ink{0.13f, 0.15f, 0.2f, 1};
    const Color gold{0.96f, 0.77f, 0.26f, 1};
    for (const AdBanner& b : banners_) {
        // A banner 150 pixels high for a size of 50 gives 3. The lower bound of 1 prevents a
        // division by zero.
        const float dp = b.height / static_cast<float>(std::max(b.size.height, 1));  // pixels per dp
        const Vector2 min{b.x, b.y}, max{b.x + b.width, b.y + b.height};
        out.Quad(nullptr, min, max, {0, 0}, {1, 1}, Color{0.18f, 0.2f, 0.26f, 1});
        const float edge = std::max(1.0f, dp);
        // Laid over the darker rectangle and inset by edge, so the dark colour remains as a frame
        // at least one pixel wide.
        out.Quad(nullptr, {min.x + edge, min.y + edge}, {max.x - edge, max.y - edge}, {0, 0}, {1, 1},
                 Color{0.97f, 0.97f, 0.95f, 1});
        // The "Ad" badge in the top left corner, as the SDK marks every banner.
        const Rect badge{min.x + edge, max.y - edge - 16 * dp, 26 * dp, 16 * dp};
        out.Quad(nullptr, badge.min(), badge.max(), {0, 0}, {1, 1}, gold);
        DrawLabel("Ad", badge, 12 * dp, ink, out);
        char text[48];
        std::snprintf(text, sizeof text, "Test ad %d x %d", b.size.width, b.size.height);
        // A strip keeps its text clear of the badge on both sides; a taller one puts it under the badge.
        const bool strip = b.size.height < 100;
        // Taking the badge and gap off twice keeps the text centred on the banner. For 320 x 50 at
        // one pixel per dp the body runs from 31 to 289, leaving 31 on each side.
        const Rect body = strip ? Rect{badge.xMax() + 4 * dp, min.y + edge, b.width - 2 * (badge.width + 4 * dp) - 2 * edge,
                                       b.height - 2 * edge}
                                : Rect{min.x + edge, min.y + edge, b.width - 2 * edge, b.height - 2 * edge - badge.height};
        DrawLabel(text, body, (strip ? 18 : 24) * dp, ink, out);
    }

    // A full-screen ad covers everything, its close button once it may close.
    const auto overlay = AdNetwork::overlay();
    if (!overlay) return;
    const Vector2 screen{static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    out.Quad(nullptr, {0, 0}, screen, {0, 0}, {1, 1}, Color{0.08f, 0.09f, 0.12f, 0.96f});
    const Rect face{screen.x * 0.2f, screen.y * 0.25f, screen.x * 0.6f, screen.y * 0.5f};
    const float unit = std::min(screen.x, screen.y) / 720;  // the card's corners and text follow the screen
    if (const Sprite* card = Textures::FindSprite("UICard"))
        NineSlice(*card, face, unit, {0, 1}, {1, 0}, gold, out);
    const char* heading = overlay->kind == AdKind::Rewarded    ? "Test rewarded ad"
                          : overlay->kind == AdKind::AppOpen   ? "Test app-open ad"
                          : overlay->kind == AdKind::Banner    ? "Test ad page"
                                                               : "Test interstitial ad";
    DrawLabel(heading, {face.x + 24 * unit, face.center().y, face.width - 48 * unit, face.height * 0.4f}, 56 * unit,
              ink, out);
    char line[48];
    if (overlay->secondsUntilClose > 0) {
        // Rounded up, so 4.2 seconds show as 5 and the count does not reach 0 while the wait still
        // runs.
        std::snprintf(line, sizeof line, overlay->kind == AdKind::Rewarded ? "Reward in %d s" : "Close in %d s",
                      static_cast<int>(std::ceil(overlay->secondsUntilClose)));
    } else {
        std::snprintf(line, sizeof line, "%s", overlay->kind == AdKind::Rewarded ? "Reward earned" : "Tap \u2715 to close");
    }
    DrawLabel(line, {face.x + 24 * unit, face.y + face.height * 0.1f, face.width - 48 * unit, face.height * 0.35f},
              36 * unit, ink, out);
    // The same limit as for the text above, so the button appears in the frame in which the
    // countdown ends.
    if (overlay->secondsUntilClose <= 0) {
        // The close button exactly where the SDK takes presses on it.
        const Texture* circle = Textures::Find("UICircle");
        const Rect close{overlay->closeX, overlay->closeY, overlay->closeSize, overlay->closeSize};
        out.Quad(circle, close.min(), close.max(), {0, 1}, {1, 0}, Color::white());
        DrawLabel("\u2715", close, overlay->closeSize * 0.55f, ink, out);
    }
}

void CanvasRenderer::DrawImage(const Image& image, UiDrawList& out)
{
    const Rect r = image.GetScreenRect();
    // Written as "not greater" so that a NaN size is turned away too, which a test for <= 0 would
    // let through.
    if (!(r.width > 0) || !(r.height > 0)) return;
    const Color color = image.drawColor();
    if (color.a <= 0) return;
    const Sprite* sprite = image.sprite.get();
    // A sprite takes precedence over the plain texture. With neither, tex is null and the quad is
    // drawn in flat colour.
    const Texture* tex = sprite ? sprite->texture.get() : image.texture.get();
    Vector2 uv0{0, 0}, uv1{1, 1};
    if (sprite && tex && tex->width > 0 && tex->height > 0 && sprite->width > 0) {
        // uv0 belongs to the lower left corner on screen, and sprite rows count from the top, so
        // it takes y + height. A 64 x 64 sprite at (128, 0) in a 256 x 256 texture gives uv0 {0.5,
        // 0.25} and uv1 {0.75, 0}.
        uv0 = {static_cast<float>(sprite->x) / static_cast<float>(tex->width),
               static_cast<float>(sprite->y + sprite->height) / static_cast<float>(tex->height)};
        uv1 = {static_cast<float>(sprite->x + sprite->width) / static_cast<float>(tex->width),
               static_cast<float>(sprite->y) / static_cast<float>(tex->height)};
    } else {
        // Rows run from the top: v = 1 is the picture's bottom edge.
        uv0 = {0, 1};
        uv1 = {1, 0};
    }
    const Vector2 min = r.min(), max = r.max();
    const float fill = image.fillAmount();

    if (image.type == ImageType::Filled && fill < 1) {
        if (fill <= 0) return;
        if (image.fillMethod == FillMethod::Horizontal || image.fillMethod == FillMethod::Vertical) {
            const bool horizontal = image.fillMethod == FillMethod::Horizontal;
            const bool fromEnd = image.fillOrigin == 1;
            // Rectangle and texture are cut by the same share, so the picture is uncovered and not
            // squeezed. At a width of 200 and a fill of 0.25, b.x is min.x + 50 and tb.x 0.25;
            // from the far end a.x is max.x - 50 and ta.x 0.75.
            Vector2 a = min, b = max, ta{0, 0}, tb{1, 1};
            if (horizontal) {
                (fromEnd ? a.x : b.x) = fromEnd ? max.x - r.width * fill : min.x + r.width * fill;
                (fromEnd ? ta.x : tb.x) = fromEnd ? 1 - fill : fill;
            } else {
                (fromEnd ? a.y : b.y) = fromEnd ? max.y - r.height * fill : min.y + r.height * fill;
                (fromEnd ? ta.y : tb.y) = fromEnd ? 1 - fill : fill;
            }
            if (Bordered(sprite) && tex) {
                // A rounded bar keeps its round ends: the filled share is sliced, not cut.
                const Canvas* canvas = image.canvas();
                NineSlice(*sprite, Rect::MinMax(a, b), canvas ? canvas->effectiveScale() : 1, uv0, uv1, color, out);
                return;
            }
            out.Quad(tex, a, b, Lerp2(uv0, uv1, ta), Lerp2(uv0, uv1, tb), color);
            return;
        }
        // Radial: a fan from the centre (or a corner or edge for 90 and 180)
        // through points on the rectangle's edge.
        float sweep = 2 * Mathf::PI, start = -Mathf::PI / 2;
        Vector2 c = r.center();
        const int o = image.fillOrigin & 3;
        if (image.fillMethod == FillMethod::Radial360) {
            const float starts[4] = {-Mathf::PI / 2, 0, Mathf::PI / 2, Mathf::PI};  // bottom, right, top, left
            start = starts[o];
        } else if (image.fillMethod == FillMethod::Radial180) {
            // The starts here and in the quarter case below are for clockwise fills. The first
            // centre is the middle of the bottom edge: the sweep starts at PI, pointing left, and
            // passes over the top to 0. Keep centres and starts in the same order.
            sweep = Mathf::PI;
            const Vector2 centres[4] = {{c.x, min.y}, {min.x, c.y}, {c.x, max.y}, {max.x, c.y}};
            const float starts[4] = {Mathf::PI, Mathf::PI / 2, 0, -Mathf::PI / 2};
            c = centres[o];
            start = starts[o];
        } else {
            sweep = Mathf::PI / 2;
            const Vector2 corners[4] = {min, {min.x, max.y}, max, {max.x, min.y}};
            const float starts[4] = {Mathf::PI / 2, 0, -Mathf::PI / 2, Mathf::PI};
            c = corners[o];
            start = starts[o];
        }
        // Counter-clockwise sweeps of a corner or edge start from its other side.
        const float dir = image.fillClockwise ? -1.0f : 1.0f;
        // A clockwise quarter from the lower left corner runs from PI / 2 to 0; the other way it
        // must run from 0 to PI / 2. A full circle ends where it began and needs no shift.
        if (image.fillMethod != FillMethod::Radial360 && !image.fillClockwise) start -= sweep;
        // A full turn gets 48 slices, smaller fills their share: half of a quarter turn gets 6,
        // and 3 is the least.
        const int steps = std::max(3, static_cast<int>(std::ceil(48 * fill * sweep / (2 * Mathf::PI))));
        auto uvAt = [&](Vector2 p) {
            // A point's place in the rectangle is its place in the picture, so the picture stays
            // still while the fan opens.
            return Lerp2(uv0, uv1, {(p.x - min.x) / r.width, (p.y - min.y) / r.height});
        };
        const uint32_t centre = out.Begin(tex);
        out.Vertex(c, uvAt(c), color);
        for (int s = 0; s <= steps; ++s) {
            const float a = start + dir * sweep * fill * static_cast<float>(s) / static_cast<float>(steps);
            const Vector2 p = RayToRect(c, a, r);
            out.Vertex(p, uvAt(p), color);
        }
        // The centre is followed by steps + 1 rim points, so slice s uses rim points s and s + 1,
        // and the last slice ends on the last vertex added.
        for (int s = 0; s < steps; ++s) out.Triangle(centre, centre + 1 + static_cast<uint32_t>(s), centre + 2 + static_cast<uint32_t>(s));
        return;
    }

    const bool sliced = image.type == ImageType::Sliced && Bordered(sprite) && tex;
    if (!sliced) {
        out.Quad(tex, min, max, uv0, uv1, color);
        return;
    }
    // The borders keep their size (in canvas units), the middle stretches.
    const Canvas* canvas = image.canvas();
    // A border of 12 sprite pixels at a canvas scale of 2 is drawn 24 pixels wide, whatever the
    // size of the image.
    NineSlice(*sprite, r, canvas ? canvas->effectiveScale() : 1, uv0, uv1, color, out);
}

void CanvasRenderer::DrawText(const Text& text, UiDrawList& out)
{
    if (text.text.empty()) return;
    const bool bold = text.fontStyle == FontStyle::Bold || text.fontStyle == FontStyle::BoldAndItalic;
    const FontAtlas* font = FontAtlas::Default(bold);
    if (!font) return;
    const Canvas* canvas = text.canvas();
    const float scale = canvas ? canvas->effectiveScale() : 1;
    const Rect r = text.GetScreenRect();
    // Both branches give canvas units. BestFitSize applies the scale only while measuring, so the
    // result is scaled once, below.
    const int units = text.resizeTextForBestFit
                          ? BestFitSize(*font, text.text, r, text.resizeTextMinSize, text.resizeTextMaxSize, scale,
                                        text.lineSpacing)
                          : text.fontSize;
    const float size = static_cast<float>(std::max(units, 1)) * scale;
    const Color color = text.drawColor();
    if (color.a <= 0) return;
    const Texture* atlas = &font->texture();
    const int anchor = static_cast<int>(text.alignment);
    // Light text gets a shadow first, so it reads over a bright sky or snow.
    const float luminance = 0.3f * color.r + 0.59f * color.g + 0.11f * color.b;
    if (luminance > 0.6f) {
        // Right and down by 6% of the text size, at least 1.5 pixels: size 40 gives 2.4, sizes up
        // to 25 give 1.5. The shadow's alpha follows the text's, so both fade together.
        const Vector2 off{std::max(1.5f, size * 0.06f), -std::max(1.5f, size * 0.06f)};
        const Color shadow{0.05f, 0.06f, 0.1f, 0.6f * color.a};
        // The whole shadow is laid out before the first letter, so no letter's shadow falls on its
        // neighbour. Both passes need the same size, anchor and spacing to line up.
        LayoutText(*font, text.text, r, size, anchor, text.lineSpacing, [&](Vector2 a, Vector2 b, Vector2 ua, Vector2 ub) {
            out.Quad(atlas, {a.x + off.x, a.y + off.y}, {b.x + off.x, b.y + off.y}, ua, ub, shadow);
        });
    }
    LayoutText(*font, text.text, r, size, anchor, text.lineSpacing,
               [&](Vector2 a, Vector2 b, Vector2 ua, Vector2 ub) { out.Quad(atlas, a, b, ua, ub, color); });
}

}  // namespace sq
