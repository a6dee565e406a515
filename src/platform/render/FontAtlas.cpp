/*
 * Bakes a TrueType file into one white texture with coverage in alpha, and finds glyphs in it by
 * code point. Load packs three groups of code points into one array and turns their boxes and
 * metrics into values at size 1; GlyphOf repeats the same group order to turn a code point into an
 * index, so the two must change together. Default keeps one atlas per weight and reads its file on
 * the first request.
 */
#include "platform/render/FontAtlas.h"

#include <stb/stb_rect_pack.h>
#include <stb/stb_truetype.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "platform/core/Debug.h"

namespace sq {

namespace {
constexpr int kAtlas = 1024;
constexpr int kFirstLow = 32, kCountLow = 95;     // ' ' .. '~'
// The gap from 127 to 159 holds control codes; it is not baked, so GlyphOf gives '?' there.
constexpr int kFirstHigh = 160, kCountHigh = 96;  // no-break space .. 'ÿ'
// Signs the interface writes beyond Latin-1, in rising order: dash, bullet,
// ellipsis, euro, arrows, ticks and crosses, stars, heart.
constexpr int kSymbols[] = {0x2013, 0x2014, 0x2022, 0x2026, 0x20AC, 0x2190, 0x2191, 0x2192, 0x2193, 0x2605,
                            0x2606, 0x2665, 0x2713, 0x2714, 0x2715, 0x2717};
constexpr int kCountSymbols = static_cast<int>(std::size(kSymbols));
}  // namespace

FontAtlas::FontAtlas()
{
    texture_.name = "font";
}

FontAtlas::~FontAtlas() = default;

bool FontAtlas::Load(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Debug::LogError("Font not read: " + path + " (scripts/setup installs fonts-dejavu-core)");
        return false;
    }
    std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    stbtt_fontinfo info;
    // `info` keeps pointing into `file`, so the bytes must stay in place until the metrics below
    // are read.
    if (file.empty() || !stbtt_InitFont(&info, file.data(), stbtt_GetFontOffsetForIndex(file.data(), 0))) {
        Debug::LogError("Font not usable: " + path);
        return false;
    }
    std::vector<unsigned char> alpha(static_cast<size_t>(kAtlas) * kAtlas);
    stbtt_pack_context pack;
    if (!stbtt_PackBegin(&pack, alpha.data(), kAtlas, kAtlas, 0, 2, nullptr)) return false;
    stbtt_PackSetOversampling(&pack, 1, 1);
    // One run of 95 + 96 + 16 = 207 entries: the low range starts at 0, the high one at 95, the
    // signs at 191.
    std::vector<stbtt_packedchar> chars(kCountLow + kCountHigh + kCountSymbols);
    stbtt_pack_range ranges[3] = {};
    ranges[0].font_size = kBakedSize;
    ranges[0].first_unicode_codepoint_in_range = kFirstLow;
    ranges[0].num_chars = kCountLow;
    ranges[0].chardata_for_range = chars.data();
    ranges[1].font_size = kBakedSize;
    ranges[1].first_unicode_codepoint_in_range = kFirstHigh;
    ranges[1].num_chars = kCountHigh;
    ranges[1].chardata_for_range = chars.data() + kCountLow;
    // stb takes a non-const pointer here, so it gets a copy of the constant table.
    int symbols[kCountSymbols];
    std::copy(std::begin(kSymbols), std::end(kSymbols), symbols);
    ranges[2].font_size = kBakedSize;
    ranges[2].array_of_unicode_codepoints = symbols;
    ranges[2].num_chars = kCountSymbols;
    ranges[2].chardata_for_range = chars.data() + kCountLow + kCountHigh;
    const int packed = stbtt_PackFontRanges(&pack, file.data(), 0, ranges, 3);
    stbtt_PackEnd(&pack);
    // Not fatal: the load goes on with the glyphs that were packed.
    if (!packed) Debug::LogWarning("Font " + path + ": some glyphs did not fit the atlas");

    const float scale = stbtt_ScaleForPixelHeight(&info, kBakedSize);
    int a = 0, d = 0, g = 0;
    stbtt_GetFontVMetrics(&info, &a, &d, &g);
    // ScaleForPixelHeight fits ascent plus descent to the given height, so ascent_ and descent_
    // add up to about 1 and only the line gap moves lineHeight() off it.
    ascent_ = static_cast<float>(a) * scale / kBakedSize;
    descent_ = static_cast<float>(-d) * scale / kBakedSize;
    lineGap_ = static_cast<float>(g) * scale / kBakedSize;

    glyphs_.resize(chars.size());
    for (size_t i = 0; i < chars.size(); ++i) {
        const stbtt_packedchar& c = chars[i];
        Glyph& out = glyphs_[i];
        // stb's boxes run y down from the baseline; ours run y up.
        out.min = {c.xoff / kBakedSize, -c.yoff2 / kBakedSize};
        // A box from yoff -36 to yoff2 0 gets min.y 0 and max.y 36 / 48 = 0.75.
        out.max = {c.xoff2 / kBakedSize, -c.yoff / kBakedSize};
        // Texture rows run from the top; uv v = 0 is the first row.
        out.uvMin = {static_cast<float>(c.x0) / kAtlas, static_cast<float>(c.y1) / kAtlas};
        out.uvMax = {static_cast<float>(c.x1) / kAtlas, static_cast<float>(c.y0) / kAtlas};
        out.advance = c.xadvance / kBakedSize;
    }
    std::vector<uint8_t> rgba(alpha.size() * 4);
    for (size_t i = 0; i < alpha.size(); ++i) {
        rgba[i * 4] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = 255;
        rgba[i * 4 + 3] = alpha[i];
    }
    texture_.SetPixels(kAtlas, kAtlas, std::move(rgba));
    loaded_ = true;
    return true;
}

const FontAtlas::Glyph& FontAtlas::GlyphOf(uint32_t cp) const
{
    static const Glyph none;
    if (glyphs_.empty()) return none;
    if (cp >= kFirstLow && cp < kFirstLow + kCountLow) return glyphs_[cp - kFirstLow];
    // 'é' (233) gives 95 + 233 - 160 = 168.
    if (cp >= kFirstHigh && cp < kFirstHigh + kCountHigh) return glyphs_[kCountLow + cp - kFirstHigh];
    // The binary search needs kSymbols in rising order. The bullet, 0x2022, is the third entry, so
    // its glyph is at 95 + 96 + 2 = 193.
    const int* sym = std::lower_bound(std::begin(kSymbols), std::end(kSymbols), static_cast<int>(cp));
    if (sym != std::end(kSymbols) && *sym == static_cast<int>(cp) && glyphs_.size() > static_cast<size_t>(kCountLow + kCountHigh))
        return glyphs_[static_cast<size_t>(kCountLow + kCountHigh + (sym - std::begin(kSymbols)))];
    return glyphs_['?' - kFirstLow];
}

FontAtlas* FontAtlas::Default(bool bold)
{
    static FontAtlas regular, heavy;
    static bool triedRegular = false, triedBold = false;
    FontAtlas& f = bold ? heavy : regular;
    bool& tried = bold ? triedBold : triedRegular;
    if (!tried) {
        // Marked before the outcome is known, so a missing font is tried and logged once and later
        // calls just return null.
        tried = true;
        f.Load(bold ? "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
                    : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    }
    return f.loaded() ? &f : nullptr;
}

}  // namespace sq
