#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Asset.h"

namespace sq {

// An image asset: a skin, a picture. What the game code holds is a weak
// `Ref<Texture>`; the pixels belong to the renderer, when there is one.
class Texture : public Asset {
public:
    int width = 0;   // pixels
    int height = 0;  // pixels
    // RGBA, 8 bits a channel, rows from the top; empty until a file or a
    // generator fills it. The renderer uploads it again when `version` moves.
    std::vector<uint8_t> pixels;
    uint32_t version = 0;
    bool smooth = true;  // bilinear filtering; false keeps pixel edges hard

    // Replaces the picture; `rgba` holds width * height * 4 bytes.
    void SetPixels(int w, int h, std::vector<uint8_t> rgba)
    {
        width = w;
        height = h;
        pixels = std::move(rgba);
        ++version;
    }
};

}  // namespace sq
