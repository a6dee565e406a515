/*
 * Paints the snake textures in code from a constant table of colours and pattern kinds. Generate
 * walks over each snake and skin number, looks up the texture by its name and has Paint fill it
 * pixel by pixel. For each pixel Paint works out the distance from the spine and a pattern
 * strength, then blends belly, back and mark colours and darkens the result with a scale lattice.
 * The output depends on the table alone, so painting again gives the same pixels.
 */
#include "content/snake/SnakeSkins.h"

#include <cmath>
#include <vector>

#include "platform/core/Assets.h"
#include "platform/core/Texture.h"

namespace sq {

namespace {
using P = SnakeSkins::Pattern;

// Per snake: a shared body plan, three skins that differ in hue and pattern.
constexpr SnakeSkins::Skin kTable[SnakeSkins::kSnakes][SnakeSkins::kSkins] = {
    {{0x3E8E3A, 0xD9E8A0, 0x1F4A1D, P::Bands, 1.0f},
     {0xC9A227, 0xF4E6B0, 0x5A3A12, P::Diamonds, 1.0f},
     {0x2C6FB0, 0xC8E2F4, 0xF2F2F2, P::Spots, 1.5f}},
    {{0xB23A2E, 0xF2C9A0, 0x201410, P::Bands, 1.5f},
     {0x6A4C93, 0xE0D0F0, 0xF5C542, P::Stripes, 1.0f},
     {0x2F2F35, 0x9A9AA6, 0xE84D1C, P::Diamonds, 1.2f}},
    {{0x8A6A45, 0xE6D2B0, 0x3A2A18, P::Diamonds, 1.5f},
     {0x1E8C7E, 0xBDF0E6, 0x0B3D36, P::Spots, 1.0f},
     {0xE07A1F, 0xFBE2C0, 0x2A1A0A, P::Bands, 1.0f}},
    {{0x5FA84A, 0xF0F5C0, 0xF5E050, P::Stripes, 1.0f},
     {0xD0D8E0, 0xFFFFFF, 0x30506A, P::Bands, 1.2f},
     {0x7A1F3D, 0xF0B8C8, 0xF2D16B, P::Spots, 1.5f}},
};

struct Rgb {
    float r, g, b;
};
// Channels stay in 0..255 as floats, so mixing loses nothing to rounding: 0x3E8E3A gives 62, 142,
// 58.
Rgb Unpack(uint32_t c)
{
    return {static_cast<float>((c >> 16) & 0xFF), static_cast<float>((c >> 8) & 0xFF), static_cast<float>(c & 0xFF)};
}
Rgb Mix(Rgb a, Rgb b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
// Rises from 0 at edge0 to 1 at edge1 with flat ends, which softens pattern borders; halfway gives
// 0.5, a quarter of the way about 0.16. The edges must differ, as their distance is the divisor.
float Smooth(float edge0, float edge1, float x)
{
    const float t = std::fmin(std::fmax((x - edge0) / (edge1 - edge0), 0.0f), 1.0f);
    return t * t * (3 - 2 * t);
}
}  // namespace

const SnakeSkins::Skin& SnakeSkins::Of(int snake, int skin)
{
    // Numbers count from 1, and those out of range go to the nearest end: Of(0, 2) reads
    // kTable[0][1].
    snake = snake < 1 ? 1 : (snake > kSnakes ? kSnakes : snake);
    skin = skin < 1 ? 1 : (skin > kSkins ? kSkins : skin);
    return kTable[snake - 1][skin - 1];
}

std::string SnakeSkins::Name(int snake, int skin)
{
    // Generate finds textures by this name, such as "snake2_skin3", so the format must match the
    // asset names.
    return "snake" + std::to_string(snake) + "_skin" + std::to_string(skin);
}

void SnakeSkins::Paint(const Skin& skin, Texture& into)
{
    std::vector<uint8_t> rgba(static_cast<size_t>(kWidth * kHeight * 4));
    const Rgb back = Unpack(skin.back), belly = Unpack(skin.belly), mark = Unpack(skin.pattern);
    for (int y = 0; y < kHeight; ++y) {
        const float v = static_cast<float>(y) / kHeight;  // along one repeat, 0..1
        for (int x = 0; x < kWidth; ++x) {
            const float u = static_cast<float>(x) / kWidth;  // around, from one side under to the other side
            // 1 on the spine, 0 on the belly, whichever way round.
            const float fromSpine = 2 * std::fabs(std::fmod(u - kBellyU + 1.5f, 1.0f) - 0.5f);
            float m = 0;
            switch (skin.kind) {
            case Pattern::Bands:
                // The absolute sine peaks at v = 0.25 and 0.75, giving two bands per repeat that
                // meet cleanly where the texture wraps.
                m = Smooth(0.62f, 0.68f, std::fabs(std::sin(v * 3.14159f * 2)));
                break;
            case Pattern::Diamonds: {
                // Both distances are 0 at a cell's centre and 1 at its edge, so a constant sum
                // traces a diamond: 0.3 + 0.3 lies inside, 0.5 + 0.5 outside.
                const float du = std::fabs(std::fmod(u * 2 + 1, 1.0f) - 0.5f) * 2;  // two rows around
                const float dv = std::fabs(std::fmod(v * 2, 1.0f) - 0.5f) * 2;
                m = 1 - Smooth(0.75f, 0.85f, du + dv);
                break;
            }
            case Pattern::Spots: {
                // Odd rows shift by half a cell: v = 0.3 falls in row 1 and is shifted. The row
                // count must stay even, or two unshifted rows would meet at the wrap.
                const float cu = std::fmod(u * 4 + (static_cast<int>(v * 4) % 2) * 0.5f, 1.0f) - 0.5f;
                const float cv = std::fmod(v * 4, 1.0f) - 0.5f;
                m = 1 - Smooth(0.25f, 0.32f, std::sqrt(cu * cu + cv * cv));
                break;
            }
            // fromSpine is equal on both sides of the body, so the single test around 0.55 draws
            // both flank lines. Taking the maximum keeps m within 0..1.
            case Pattern::Stripes:
                // A line down the spine and one along each flank.
                m = std::fmax(1 - Smooth(0.07f, 0.11f, 1 - fromSpine),
                              1 - Smooth(0.06f, 0.1f, std::fabs(fromSpine - 0.55f)));
                break;
            }
            // The pattern lives on the back and sides; the belly stays plain and light.
            const float onBack = Smooth(0.25f, 0.45f, fromSpine);
            Rgb c = Mix(belly, back, onBack);
            // Scaling by onBack fades the mark out with the back colour: none at fromSpine 0.25,
            // half at 0.35, full from 0.45.
            c = Mix(c, mark, m * onBack);
            // Faint scales: a diamond lattice darkening the colour a touch.
            const float su = std::fabs(std::fmod(u * 32, 1.0f) - 0.5f), sv = std::fabs(std::fmod(v * 16, 1.0f) - 0.5f);
            // Ranges from 0.92 at a cell's centre to 1 towards its corners, so a channel of 200
            // drops to 184 at most.
            const float scale = 0.92f + 0.08f * Smooth(0.3f, 0.5f, su + sv);
            uint8_t* px = &rgba[static_cast<size_t>((y * kWidth + x) * 4)];
            px[0] = static_cast<uint8_t>(std::fmin(c.r * scale, 255.0f));
            px[1] = static_cast<uint8_t>(std::fmin(c.g * scale, 255.0f));
            px[2] = static_cast<uint8_t>(std::fmin(c.b * scale, 255.0f));
            px[3] = 255;
        }
    }
    // The buffer is handed over by move and must not be used afterwards.
    into.SetPixels(kWidth, kHeight, std::move(rgba));
}

void SnakeSkins::Generate()
{
    for (int s = 1; s <= kSnakes; ++s) {
        // The lookup result is dereferenced directly, so a texture has to be registered under each
        // name before Generate runs.
        for (int k = 1; k <= kSkins; ++k) Paint(Of(s, k), *Assets::Named<Texture>(Name(s, k)));
    }
}

}  // namespace sq
