#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/Vector2.h"

namespace sq {

class Texture;

// One corner of a canvas triangle: screen pixels from the bottom left.
struct UiVertex {
    float x, y;
    float u, v;
    uint8_t r, g, b, a;
};

// A run of triangles that share a texture (null: plain white).
struct UiBatch {
    const Texture* texture;
    uint32_t firstIndex;
    uint32_t indexCount;
};

// The canvases of one frame as triangles in draw order, batched by texture.
// Kept from frame to frame: clearing keeps the storage.
struct UiDrawList {
    std::vector<UiVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<UiBatch> batches;

    void Clear()
    {
        vertices.clear();
        indices.clear();
        batches.clear();
    }
    // Starts or continues the batch of `texture` and returns the first new vertex's index.
    uint32_t Begin(const Texture* texture);
    void Vertex(Vector2 p, Vector2 uv, Color c);
    // A rectangle from `min` to `max` with texture corners `uvMin`, `uvMax`.
    void Quad(const Texture* texture, Vector2 min, Vector2 max, Vector2 uvMin, Vector2 uvMax, Color c);
    void Triangle(uint32_t a, uint32_t b, uint32_t c);
};

}  // namespace sq
