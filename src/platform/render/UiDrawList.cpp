/*
 * Collects coloured, textured triangles in shared vertex and index lists, starting a new batch
 * when the texture changes. Begin must come before Triangle, which counts its indices into the
 * last batch.
 */
#include "platform/render/UiDrawList.h"

#include <algorithm>
#include <cmath>

namespace sq {

namespace {
uint8_t Channel(float v)
{
    // Anything not finite, infinity included, becomes 0; 0.5 gives 127.5, which rounds to 128.
    return static_cast<uint8_t>(std::lround(std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f) * 255.0f));
}
}  // namespace

uint32_t UiDrawList::Begin(const Texture* texture)
{
    // Only the last batch can continue, which keeps the draw order: textures A, B, A make three
    // batches.
    if (batches.empty() || batches.back().texture != texture) {
        batches.push_back({texture, static_cast<uint32_t>(indices.size()), 0});
    }
    return static_cast<uint32_t>(vertices.size());
}

void UiDrawList::Vertex(Vector2 p, Vector2 uv, Color c)
{
    vertices.push_back({p.x, p.y, uv.x, uv.y, Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)});
}

void UiDrawList::Triangle(uint32_t a, uint32_t b, uint32_t c)
{
    indices.push_back(a);
    indices.push_back(b);
    indices.push_back(c);
    batches.back().indexCount += 3;
}

void UiDrawList::Quad(const Texture* texture, Vector2 min, Vector2 max, Vector2 uvMin, Vector2 uvMax, Color c)
{
    const uint32_t base = Begin(texture);
    Vertex(min, uvMin, c);
    Vertex({max.x, min.y}, {uvMax.x, uvMin.y}, c);
    Vertex(max, uvMax, c);
    Vertex({min.x, max.y}, {uvMin.x, uvMax.y}, c);
    Triangle(base, base + 1, base + 2);
    Triangle(base, base + 2, base + 3);
}

}  // namespace sq
