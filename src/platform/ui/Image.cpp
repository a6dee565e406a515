/*
 * Registers the image's enums and fields for reflection and keeps the fill amount within 0 to 1.
 */
#include "platform/ui/Image.h"

#include "platform/reflect/TypeInfo.h"

namespace sq {

// The unnamed pointer is never read; its type alone picks the overload for the enum.
void ReflectEnum(EnumReflector& r, ImageType*)
{
    r.Value("Simple", ImageType::Simple);
    r.Value("Filled", ImageType::Filled);
    r.Value("Sliced", ImageType::Sliced);
}

void ReflectEnum(EnumReflector& r, FillMethod*)
{
    r.Value("Horizontal", FillMethod::Horizontal);
    r.Value("Vertical", FillMethod::Vertical);
    r.Value("Radial90", FillMethod::Radial90);
    r.Value("Radial180", FillMethod::Radial180);
    r.Value("Radial360", FillMethod::Radial360);
}

void Image::Reflect(Reflector& r)
{
    r.Base<Graphic>();
    r.Field("sprite", &Image::sprite);
    r.Field("texture", &Image::texture);
    r.Field("type", &Image::type);
    r.Field("fillMethod", &Image::fillMethod);
    r.Field("fillOrigin", &Image::fillOrigin);
    r.Field("fillClockwise", &Image::fillClockwise);
    r.Field("preserveAspect", &Image::preserveAspect);
    // Registered with its setter, so a value written through reflection is clamped too.
    r.Property("fillAmount", &Image::fillAmount, &Image::setFillAmount);
}

void Image::setFillAmount(float amount)
{
    // A health ratio divided by zero arrives here as NaN or infinity.
    if (!(amount >= 0)) amount = 0;
    // Positive infinity passes the test above and ends as 1, as 1.5 does; -0.25 has already become
    // 0.
    if (amount > 1) amount = 1;
    fillAmount_ = amount;
}

}  // namespace sq
