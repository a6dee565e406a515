#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Texture.h"
#include "platform/core/Vector2.h"

namespace sq {

// One typeface baked into a texture (white, coverage in alpha) for the
// printable Latin-1 range and a few interface signs (ticks, arrows, stars),
// with what text layout needs: advances, kerning-free glyph boxes and line
// metrics, all in pixels at `bakedSize` and scaled on use.
class FontAtlas {
public:
    static constexpr float kBakedSize = 48;  // pixels of the baked glyphs

    FontAtlas();
    ~FontAtlas();

    // Reads and bakes a TrueType file; logs and returns false if it cannot.
    bool Load(const std::string& path);
    bool loaded() const { return loaded_; }
    const Texture& texture() const { return texture_; }

    struct Glyph {
        Vector2 min, max;      // the box from the pen position, pixels at size 1 (y up)
        Vector2 uvMin, uvMax;  // in the atlas
        float advance = 0;     // pen movement, pixels at size 1
    };
    // The glyph of a code point; unknown ones give '?'.
    const Glyph& GlyphOf(uint32_t codepoint) const;
    float ascent() const { return ascent_; }    // above the baseline, at size 1
    float descent() const { return descent_; }  // below it (positive), at size 1
    float lineHeight() const { return ascent_ + descent_ + lineGap_; }

    // The default faces: DejaVu Sans and DejaVu Sans Bold from the system's fonts.
    static FontAtlas* Default(bool bold);

private:
    Texture texture_;
    std::vector<Glyph> glyphs_;  // 32..126, then 160..255, then the signs
    float ascent_ = 0.8f, descent_ = 0.2f, lineGap_ = 0;
    bool loaded_ = false;
};

}  // namespace sq
