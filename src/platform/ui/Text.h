#pragma once

#include <cstdint>
#include <string>

#include "platform/core/Ref.h"
#include "platform/ui/Font.h"
#include "platform/ui/Graphic.h"

namespace sq {

class EnumReflector;

enum class TextAnchor : int32_t {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
void ReflectEnum(EnumReflector& r, TextAnchor*);

enum class FontStyle : int32_t { Normal, Bold, Italic, BoldAndItalic };
void ReflectEnum(EnumReflector& r, FontStyle*);

// A text label. Headless runs keep the text and its settings; the renderer,
// when there is one, lays it out with the font.
class Text : public Graphic {
public:
    std::string text;
    Ref<Font> font;         // none: the renderer's default face
    int32_t fontSize = 14;  // canvas units
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    float lineSpacing = 1;
    bool richText = true;
    // Best fit: the renderer draws at the largest whole size from min to max
    // (canvas units) at which the wrapped text fits its rectangle, at the
    // smallest if none does; `fontSize` is then not used.
    bool resizeTextForBestFit = false;
    int32_t resizeTextMinSize = 10;
    int32_t resizeTextMaxSize = 40;

    static void Reflect(Reflector& r);
};

}  // namespace sq
