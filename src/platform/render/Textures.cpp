#include "platform/render/Textures.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/core/Assets.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/render/AssetPath.h"
#include "platform/core/Sprite.h"
#include "platform/core/Texture.h"

namespace sq {

namespace {

// Generated interface pictures: size, corner radius and the border a sliced
// image keeps (pixels). Drawn white so a Graphic's colour tints them.
enum class Shape { RoundedBox, Cross, Arrow, Lock, Paw, Tree, Snowflake, Barn };
struct Generated {
    const char* name;
    int size;
    float radius;     // corner radius; half the size makes a circle
    float thickness;  // 0: filled; else a ring this wide
    int border;
    bool soft = false;  // a glow fading from the centre to nothing at the rim
    Shape shape = Shape::RoundedBox;
    float rim = 0;  // a darker outline this wide, so a small icon reads on any ground
};
constexpr Generated kGenerated[] = {
    {"UICard", 128, 28, 0, 40},
    {"UIButton", 128, 44, 0, 52},
    {"UICircle", 128, 64, 0, 0},
    {"UIRing", 128, 64, 12, 0},
    {"UIWhite", 4, 0, 0, 0},
    {"ParticleSoft", 64, 32, 0, 0, true},
    {"ParticleFlat", 16, 3, 0, 0},  // a flat piece with rounded corners (confetti, flakes)
    // Minimap icons: a live animal's dot, a dead one's cross, the player's arrow.
    {"AnimalMarker", 64, 32, 0, 0, false, Shape::RoundedBox, 7},
    {"AnimalMarkerDead", 64, 0, 12, 0, false, Shape::Cross, 5},
    {"MapPlayer", 64, 0, 0, 0, false, Shape::Arrow, 6},
    // What locked skins, modes and levels show; the level's animals counter.
    {"UILock", 128, 0, 0, 0, false, Shape::Lock},
    {"UIPaw", 128, 0, 0, 0, false, Shape::Paw},
    // The worlds on the mode cards: forest, snow, the farm of the story.
    {"UITree", 128, 0, 0, 0, false, Shape::Tree},
    {"UISnowflake", 128, 0, 0, 0, false, Shape::Snowflake},
    {"UIBarn", 128, 0, 0, 0, false, Shape::Barn},
};

const Generated* FindGenerated(std::string_view name)
{
    for (const Generated& g : kGenerated)
        if (name == g.name) return &g;
    return nullptr;
}

// The signed distance from a pixel centre to a rounded square's edge
// (negative inside), for smooth one-pixel edges.
float RoundedBoxDistance(float x, float y, float half, float radius)
{
    const float qx = std::fabs(x) - (half - radius), qy = std::fabs(y) - (half - radius);
    const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
}

// Distance to the segment a-b minus half its width: a stroke of the cross.
float StrokeDistance(float px, float py, float ax, float ay, float bx, float by, float width)
{
    const float dx = bx - ax, dy = by - ay;
    const float t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    const float ex = px - (ax + t * dx), ey = py - (ay + t * dy);
    return std::sqrt(ex * ex + ey * ey) - width * 0.5f;
}

// Signed distance to a triangle pointing to +y, for the player's arrow:
// the largest of the distances to its three edge lines.
float ArrowDistance(float px, float py, float half)
{
    const float tipY = half * 0.85f, baseY = -half * 0.7f, baseX = half * 0.7f;
    auto edge = [&](float ax, float ay, float bx, float by) {
        const float nx = by - ay, ny = ax - bx;  // outward for a counter-clockwise walk
        const float len = std::sqrt(nx * nx + ny * ny);
        return ((px - ax) * nx + (py - ay) * ny) / len;
    };
    return std::max({edge(0, tipY, -baseX, baseY), edge(-baseX, baseY, baseX, baseY), edge(baseX, baseY, 0, tipY)});
}

// The signed distance to a padlock drawn in a 128-pixel square (pixels from
// its centre, y down): a rounded body with a keyhole under a shackle.
float LockDistance(float x, float y)
{
    // Body: 88 x 60, corner radius 12, centred 24 below the middle.
    const float bx = std::fabs(x) - (44 - 12), by = std::fabs(y - 24) - (30 - 12);
    float d = std::sqrt(std::max(bx, 0.0f) * std::max(bx, 0.0f) + std::max(by, 0.0f) * std::max(by, 0.0f)) +
              std::min(std::max(bx, by), 0.0f) - 12;
    // Shackle: a band 11 wide on a half circle of radius 26 above the body, with straight legs into it.
    const float cy = -14;
    const float centre = y < cy ? std::sqrt(x * x + (y - cy) * (y - cy)) : std::fabs(x);
    d = std::min(d, std::max(std::fabs(centre - 26) - 5.5f, y));
    // Keyhole: a round head and a short slot, cut out.
    const float head = std::sqrt(x * x + (y - 18) * (y - 18)) - 8;
    const float slot = std::max(std::fabs(x) - 3.5f, std::fabs(y - 30) - 10);
    return std::max(d, -std::min(head, slot));
}

// The signed distance to a paw print in a 128-pixel square (y down): a broad
// pad under four toes.
float PawDistance(float x, float y)
{
    // The pad: an ellipse 76 x 60 a little below the middle (a scaled circle, close enough near its edge).
    const float px = x / 38, py = (y - 22) / 30;
    float d = (std::sqrt(px * px + py * py) - 1) * 30;
    const float toes[4][3] = {{-42, -14, 14}, {-16, -40, 15}, {16, -40, 15}, {42, -14, 14}};
    for (const auto& t : toes) d = std::min(d, std::sqrt((x - t[0]) * (x - t[0]) + (y - t[1]) * (y - t[1])) - t[2]);
    return d;
}

// Signed distance to the triangle a-b-c (either winding): the largest of the
// distances to its edge lines, outward away from the third corner.
float TriangleDistance(float px, float py, float ax, float ay, float bx, float by, float cx, float cy)
{
    auto edge = [&](float x0, float y0, float x1, float y1, float ox, float oy) {
        float nx = y1 - y0, ny = x0 - x1;
        const float len = std::sqrt(nx * nx + ny * ny);
        if ((ox - x0) * nx + (oy - y0) * ny > 0) nx = -nx, ny = -ny;
        return ((px - x0) * nx + (py - y0) * ny) / len;
    };
    return std::max({edge(ax, ay, bx, by, cx, cy), edge(bx, by, cx, cy, ax, ay), edge(cx, cy, ax, ay, bx, by)});
}

// A fir in a 128-pixel square (y down): three tiers, each wider, on a trunk.
float TreeDistance(float x, float y)
{
    float d = std::max(std::fabs(x) - 9, std::fabs(y - 50) - 10);  // trunk
    const float tiers[3][3] = {{-58, -14, 26}, {-34, 14, 38}, {-8, 42, 52}};  // top, bottom, half width
    for (const auto& t : tiers) d = std::min(d, TriangleDistance(x, y, 0, t[0], -t[2], t[1], t[2], t[1]));
    return d;
}

// A snowflake: three strokes through the middle, each arm with a pair of twigs.
float SnowflakeDistance(float x, float y)
{
    float d = 1e9f;
    for (int k = 0; k < 6; ++k) {
        const float a = static_cast<float>(k) * 3.14159265f / 3;
        const float ux = std::sin(a), uy = -std::cos(a);
        d = std::min(d, StrokeDistance(x, y, 0, 0, ux * 56, uy * 56, 10));
        // Twigs from two thirds out, 35 degrees either side of the arm.
        const float bx = ux * 34, by = uy * 34;
        for (float side : {-1.0f, 1.0f}) {
            const float t = a + side * 0.6f;
            d = std::min(d, StrokeDistance(x, y, bx, by, bx + std::sin(t) * 20, by - std::cos(t) * 20, 8));
        }
    }
    return d;
}

// A barn: a square body under a wide roof, its door cut out.
float BarnDistance(float x, float y)
{
    const float body = std::max(std::fabs(x) - 42, std::fabs(y - 22) - 34);
    const float roof = TriangleDistance(x, y, 0, -58, -58, -6, 58, -6);
    const float door = std::max(std::fabs(x) - 14, std::fabs(y - 38) - 18);
    return std::max(std::min(body, roof), -door);
}

float ShapeDistance(const Generated& g, float px, float py, float half)
{
    switch (g.shape) {
    case Shape::Cross: {
        const float r = half * 0.72f;
        return std::min(StrokeDistance(px, py, -r, -r, r, r, g.thickness),
                        StrokeDistance(px, py, -r, r, r, -r, g.thickness));
    }
    case Shape::Arrow: return ArrowDistance(px, -py, half);  // rows run from the top
    case Shape::Lock: return LockDistance(px, py);
    case Shape::Paw: return PawDistance(px, py);
    case Shape::Tree: return TreeDistance(px, py);
    case Shape::Snowflake: return SnowflakeDistance(px, py);
    case Shape::Barn: return BarnDistance(px, py);
    case Shape::RoundedBox: break;
    }
    float d = RoundedBoxDistance(px, py, half, std::min(g.radius, half));
    if (g.thickness > 0) d = std::fabs(d + g.thickness * 0.5f) - g.thickness * 0.5f;
    return d;
}

}  // namespace

bool Textures::Generate(std::string_view name, Texture& into)
{
    const Generated* g = FindGenerated(name);
    if (!g) return false;
    const int n = g->size;
    std::vector<uint8_t> rgba(static_cast<size_t>(n) * static_cast<size_t>(n) * 4);
    const float half = static_cast<float>(n) * 0.5f;
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const float px = static_cast<float>(x) + 0.5f - half, py = static_cast<float>(y) + 0.5f - half;
            // A rimmed shape grows by the rim, which is drawn dark around the white fill.
            const float d = ShapeDistance(*g, px, py, half - g->rim) - g->rim;
            float coverage = std::clamp(0.5f - d, 0.0f, 1.0f);
            const float fill = g->rim > 0 ? std::clamp(0.5f - (d + g->rim), 0.0f, 1.0f) : 1.0f;
            if (g->soft) {
                const float fade = std::clamp(1.0f - std::sqrt(px * px + py * py) / half, 0.0f, 1.0f);
                coverage = fade * fade * (3.0f - 2.0f * fade);
            }
            uint8_t* p = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(n) + static_cast<size_t>(x)) * 4];
            p[0] = p[1] = p[2] = static_cast<uint8_t>(std::lround(70 + 185 * fill));
            p[3] = static_cast<uint8_t>(std::lround(coverage * 255));
        }
    }
    into.SetPixels(n, n, std::move(rgba));
    return true;
}

Texture* Textures::Find(std::string_view name)
{
    if (name.empty()) return nullptr;
    Texture* t = Assets::Named<Texture>(name);
    if (!t->pixels.empty() || t->version != 0) return t;
    if (Generate(name, *t)) return t;
    if (!IsAssetRelativePath(name)) {
        Debug::LogError("Texture \"" + std::string(name) + "\": a texture name is a path inside the assets folder");
        return t;
    }
    Engine* engine = Engine::currentOrNull();
    const std::string path =
        (engine ? engine->options().assetsDir : std::string("assets")) + "/textures/" + std::string(name) + ".png";
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) LoadPng(path, *t);
    return t;
}

Sprite* Textures::FindSprite(std::string_view name)
{
    if (name.empty()) return nullptr;
    Sprite* s = Assets::Named<Sprite>(name);
    if (s->texture) return s;
    Texture* t = Find(name);
    if (!t) return s;
    s->texture = t;
    s->width = t->width;
    s->height = t->height;
    if (const Generated* g = FindGenerated(name)) {
        s->borderLeft = s->borderBottom = s->borderRight = s->borderTop = g->border;
    }
    return s;
}

bool Textures::LoadPng(const std::string& path, Texture& into)
{
    int w = 0, h = 0, channels = 0;
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (!data) {
        Debug::LogError("Texture file not read: " + path + " (" + (stbi_failure_reason() ? stbi_failure_reason() : "unknown") + ")");
        return false;
    }
    std::vector<uint8_t> rgba(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    stbi_image_free(data);
    into.SetPixels(w, h, std::move(rgba));
    return true;
}

bool Textures::WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height)
{
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        Debug::LogError("Picture not written: " + path + " (no pixels)");
        return false;
    }
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
        Debug::LogError("Picture not written: " + path);
        return false;
    }
    return true;
}

}  // namespace sq
