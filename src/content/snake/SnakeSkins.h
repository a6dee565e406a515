#pragma once

#include <cstdint>
#include <string>

namespace sq {

class Texture;

// The twelve snake skins, generated into named textures "snakeN_skinK"
// (snake 1..4, skin 1..3): a back colour, a lighter belly, and a pattern
// along the body (bands, diamonds, spots or stripes) so that each reads
// apart from the others at a glance.
class SnakeSkins {
public:
    enum class Pattern : int32_t { Bands, Diamonds, Spots, Stripes };

    struct Skin {
        uint32_t back;     // 0xRRGGBB
        uint32_t belly;    // lighter than the back
        uint32_t pattern;  // the pattern's colour
        Pattern kind;
        float scale;  // pattern repeats per metre of body
    };

    static constexpr int kSnakes = 4;
    static constexpr int kSkins = 3;
    static constexpr int kWidth = 64;    // pixels around the body
    static constexpr int kHeight = 128;  // pixels along one repeat
    // Where the belly lies around the texture: a tube's u runs from its left
    // side (0) under the body (0.25) and over the spine (0.75).
    static constexpr float kBellyU = 0.25f;

    // Fills every skin texture (cheap; safe to call again).
    static void Generate();
    static const Skin& Of(int snake, int skin);  // 1-based
    static std::string Name(int snake, int skin);
    // Paints one skin into `into`.
    static void Paint(const Skin& skin, Texture& into);
};

}  // namespace sq
