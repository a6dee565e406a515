#include "platform/render/CanvasRenderer.h"

#include <algorithm>
#include <cmath>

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
    const auto c = static_cast<unsigned char>(s[i++]);
    if (c < 0x80) return c;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    if (extra < 0) return '?';
    uint32_t cp = c & (0x3F >> extra);
    while (extra-- > 0) {
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return '?';
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}

// Where a ray from `c` at `angle` (radians, 0 = +x, counter-clockwise) leaves `r`.
Vector2 RayToRect(Vector2 c, float angle, const Rect& r)
{
    const float dx = std::cos(angle), dy = std::sin(angle);
    float t = 1e9f;
    if (dx > 1e-6f) t = std::min(t, (r.xMax() - c.x) / dx);
    if (dx < -1e-6f) t = std::min(t, (r.x - c.x) / dx);
    if (dy > 1e-6f) t = std::min(t, (r.yMax() - c.y) / dy);
    if (dy < -1e-6f) t = std::min(t, (r.y - c.y) / dy);
    return {c.x + dx * t, c.y + dy * t};
}

Vector2 Lerp2(Vector2 a, Vector2 b, Vector2 t)
{
    return {a.x + (b.x - a.x) * t.x, a.y + (b.y - a.y) * t.y};
}

}  // namespace

template <class Emit>
int CanvasRenderer::LayoutText(const FontAtlas& font, std::string_view text, const Rect& rect, float size, int anchor,
                               float lineSpacing, Emit&& emit)
{
    // Lines: break at newlines, and at the last space before the width runs out.
    struct Line {
        size_t begin, end;
        float width;
    };
    Line lines[64];
    int count = 0;
    size_t i = 0;
    while (i <= text.size() && count < 64) {
        size_t lineStart = i, lastSpace = std::string_view::npos;
        float width = 0, widthAtSpace = 0;
        size_t j = i;
        bool broke = false;
        while (j < text.size()) {
            size_t k = j;
            const uint32_t cp = NextCodepoint(text, k);
            if (cp == '\n') {
                lines[count++] = {lineStart, j, width};
                i = k;
                broke = true;
                break;
            }
            const float adv = font.GlyphOf(cp).advance * size;
            if (cp == ' ') {
                lastSpace = j;
                widthAtSpace = width;
            }
            if (width + adv > rect.width && lastSpace != std::string_view::npos && cp != ' ') {
                lines[count++] = {lineStart, lastSpace, widthAtSpace};
                i = lastSpace + 1;
                broke = true;
                break;
            }
            width += adv;
            j = k;
        }
        if (!broke) {
            lines[count++] = {lineStart, j, width};
            break;
        }
    }
    const float lineHeight = font.lineHeight() * size * lineSpacing;
    const float block = lineHeight * static_cast<float>(count - 1) + (font.ascent() + font.descent()) * size;
    const int column = anchor % 3, row = anchor / 3;  // TextAnchor: upper, middle, lower rows
    float top = row == 0 ? rect.yMax() : row == 1 ? rect.center().y + block * 0.5f : rect.y + block;
    for (int l = 0; l < count; ++l) {
        const Line& line = lines[l];
        float x = column == 0 ? rect.x : column == 1 ? rect.center().x - line.width * 0.5f : rect.xMax() - line.width;
        const float baseline = top - font.ascent() * size - lineHeight * static_cast<float>(l);
        size_t k = line.begin;
        while (k < line.end) {
            const FontAtlas::Glyph& g = font.GlyphOf(NextCodepoint(text, k));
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
    canvases_.clear();
    if (events) {
        for (Graphic* g : events->graphics()) {
            if (!g->IsShown()) continue;
            Canvas* root = g->canvas() ? g->canvas()->rootCanvas() : nullptr;
            if (root && std::find(canvases_.begin(), canvases_.end(), root) == canvases_.end()) canvases_.push_back(root);
        }
    }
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
            if (!go.activeInHierarchy()) continue;
            if (const Image* image = go.GetComponent<Image>(); image && image->IsShown()) DrawImage(*image, out);
            if (const Text* text = go.GetComponent<Text>(); text && text->IsShown()) DrawText(*text, out);
            for (int c = t->childCount() - 1; c >= 0; --c) stack_.push_back(&t->GetChild(c));
        }
    }

    // A full-screen ad covers everything, its close button once it may close.
    if (auto overlay = AdNetwork::overlay()) {
        const Vector2 screen{static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
        out.Quad(nullptr, {0, 0}, screen, {0, 0}, {1, 1}, Color{0.08f, 0.09f, 0.12f, 0.96f});
        const Texture* card = Textures::Find("UICard");
        out.Quad(card, {screen.x * 0.2f, screen.y * 0.25f}, {screen.x * 0.8f, screen.y * 0.75f}, {0, 0}, {1, 1},
                 Color{0.95f, 0.76f, 0.26f, 1});
        if (overlay->secondsUntilClose <= 0) {
            const Texture* circle = Textures::Find("UICircle");
            const float h = overlay->closeSize * 0.5f;
            out.Quad(circle, {overlay->closeX - h, overlay->closeY - h}, {overlay->closeX + h, overlay->closeY + h},
                     {0, 0}, {1, 1}, Color::white());
        }
    }
}

void CanvasRenderer::DrawImage(const Image& image, UiDrawList& out)
{
    const Rect r = image.GetScreenRect();
    if (!(r.width > 0) || !(r.height > 0)) return;
    const Color color = image.drawColor();
    if (color.a <= 0) return;
    const Sprite* sprite = image.sprite.get();
    const Texture* tex = sprite ? sprite->texture.get() : image.texture.get();
    Vector2 uv0{0, 0}, uv1{1, 1};
    if (sprite && tex && tex->width > 0 && tex->height > 0 && sprite->width > 0) {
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
            Vector2 a = min, b = max, ta{0, 0}, tb{1, 1};
            if (horizontal) {
                (fromEnd ? a.x : b.x) = fromEnd ? max.x - r.width * fill : min.x + r.width * fill;
                (fromEnd ? ta.x : tb.x) = fromEnd ? 1 - fill : fill;
            } else {
                (fromEnd ? a.y : b.y) = fromEnd ? max.y - r.height * fill : min.y + r.height * fill;
                (fromEnd ? ta.y : tb.y) = fromEnd ? 1 - fill : fill;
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
        if (image.fillMethod != FillMethod::Radial360 && !image.fillClockwise) start -= sweep;
        const int steps = std::max(3, static_cast<int>(std::ceil(48 * fill * sweep / (2 * Mathf::PI))));
        auto uvAt = [&](Vector2 p) {
            return Lerp2(uv0, uv1, {(p.x - min.x) / r.width, (p.y - min.y) / r.height});
        };
        const uint32_t centre = out.Begin(tex);
        out.Vertex(c, uvAt(c), color);
        for (int s = 0; s <= steps; ++s) {
            const float a = start + dir * sweep * fill * static_cast<float>(s) / static_cast<float>(steps);
            const Vector2 p = RayToRect(c, a, r);
            out.Vertex(p, uvAt(p), color);
        }
        for (int s = 0; s < steps; ++s) out.Triangle(centre, centre + 1 + static_cast<uint32_t>(s), centre + 2 + static_cast<uint32_t>(s));
        return;
    }

    const bool sliced = image.type == ImageType::Sliced && sprite && tex &&
                        (sprite->borderLeft | sprite->borderRight | sprite->borderTop | sprite->borderBottom) != 0;
    if (!sliced) {
        out.Quad(tex, min, max, uv0, uv1, color);
        return;
    }
    // Nine patches: the borders keep their size (in canvas units), the middle stretches.
    const Canvas* canvas = image.canvas();
    const float scale = canvas ? canvas->effectiveScale() : 1;
    float bl = static_cast<float>(sprite->borderLeft) * scale, br = static_cast<float>(sprite->borderRight) * scale;
    float bb = static_cast<float>(sprite->borderBottom) * scale, bt = static_cast<float>(sprite->borderTop) * scale;
    // A rectangle smaller than its borders shrinks them evenly.
    const float fx = std::min(1.0f, r.width / std::max(bl + br, 1e-3f));
    const float fy = std::min(1.0f, r.height / std::max(bb + bt, 1e-3f));
    bl *= fx, br *= fx, bb *= fy, bt *= fy;
    const float xs[4] = {min.x, min.x + bl, max.x - br, max.x};
    const float ys[4] = {min.y, min.y + bb, max.y - bt, max.y};
    const float sw = static_cast<float>(sprite->width), sh = static_cast<float>(sprite->height);
    const float us[4] = {0, static_cast<float>(sprite->borderLeft) / sw, 1 - static_cast<float>(sprite->borderRight) / sw, 1};
    const float vs[4] = {0, static_cast<float>(sprite->borderBottom) / sh, 1 - static_cast<float>(sprite->borderTop) / sh, 1};
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x) {
            out.Quad(tex, {xs[x], ys[y]}, {xs[x + 1], ys[y + 1]}, Lerp2(uv0, uv1, {us[x], vs[y]}),
                     Lerp2(uv0, uv1, {us[x + 1], vs[y + 1]}), color);
        }
    }
}

void CanvasRenderer::DrawText(const Text& text, UiDrawList& out)
{
    if (text.text.empty()) return;
    const bool bold = text.fontStyle == FontStyle::Bold || text.fontStyle == FontStyle::BoldAndItalic;
    const FontAtlas* font = FontAtlas::Default(bold);
    if (!font) return;
    const Canvas* canvas = text.canvas();
    const float scale = canvas ? canvas->effectiveScale() : 1;
    const float size = static_cast<float>(std::max(text.fontSize, 1)) * scale;
    const Rect r = text.GetScreenRect();
    const Color color = text.drawColor();
    if (color.a <= 0) return;
    const Texture* atlas = &font->texture();
    const int anchor = static_cast<int>(text.alignment);
    // Light text gets a shadow first, so it reads over a bright sky or snow.
    const float luminance = 0.3f * color.r + 0.59f * color.g + 0.11f * color.b;
    if (luminance > 0.6f) {
        const Vector2 off{std::max(1.5f, size * 0.06f), -std::max(1.5f, size * 0.06f)};
        const Color shadow{0.05f, 0.06f, 0.1f, 0.6f * color.a};
        LayoutText(*font, text.text, r, size, anchor, text.lineSpacing, [&](Vector2 a, Vector2 b, Vector2 ua, Vector2 ub) {
            out.Quad(atlas, {a.x + off.x, a.y + off.y}, {b.x + off.x, b.y + off.y}, ua, ub, shadow);
        });
    }
    LayoutText(*font, text.text, r, size, anchor, text.lineSpacing,
               [&](Vector2 a, Vector2 b, Vector2 ua, Vector2 ub) { out.Quad(atlas, a, b, ua, ub, color); });
}

}  // namespace sq
