/*
 * Describes labels to the reflection layer: the names of the anchor and style values, then the
 * members of Text. The names are the contract with whatever stores them as text, so renaming one
 * here cuts off data already written with it.
 */
#include "platform/ui/Text.h"

#include "platform/reflect/TypeInfo.h"

namespace sq {

void ReflectEnum(EnumReflector& r, TextAnchor*)
{
    r.Value("UpperLeft", TextAnchor::UpperLeft);
    r.Value("UpperCenter", TextAnchor::UpperCenter);
    r.Value("UpperRight", TextAnchor::UpperRight);
    r.Value("MiddleLeft", TextAnchor::MiddleLeft);
    r.Value("MiddleCenter", TextAnchor::MiddleCenter);
    r.Value("MiddleRight", TextAnchor::MiddleRight);
    r.Value("LowerLeft", TextAnchor::LowerLeft);
    r.Value("LowerCenter", TextAnchor::LowerCenter);
    r.Value("LowerRight", TextAnchor::LowerRight);
}

void ReflectEnum(EnumReflector& r, FontStyle*)
{
    r.Value("Normal", FontStyle::Normal);
    r.Value("Bold", FontStyle::Bold);
    r.Value("Italic", FontStyle::Italic);
    r.Value("BoldAndItalic", FontStyle::BoldAndItalic);
}

void Text::Reflect(Reflector& r)
{
    // Links to Graphic's description, so only the members Text adds are listed below. They are
    // plain fields: a write goes straight into the member, with no setter to check it.
    r.Base<Graphic>();
    r.Field("text", &Text::text);
    r.Field("font", &Text::font);
    r.Field("fontSize", &Text::fontSize);
    r.Field("fontStyle", &Text::fontStyle);
    r.Field("alignment", &Text::alignment);
    r.Field("lineSpacing", &Text::lineSpacing);
    r.Field("richText", &Text::richText);
    r.Field("resizeTextForBestFit", &Text::resizeTextForBestFit);
    r.Field("resizeTextMinSize", &Text::resizeTextMinSize);
    r.Field("resizeTextMaxSize", &Text::resizeTextMaxSize);
}

}  // namespace sq
