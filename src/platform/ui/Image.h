#pragma once

#include <cstdint>

#include "platform/core/Ref.h"
#include "platform/core/Sprite.h"
#include "platform/core/Texture.h"
#include "platform/ui/Graphic.h"

namespace sq {

class EnumReflector;

enum class ImageType : int32_t { Simple, Filled, Sliced };
void ReflectEnum(EnumReflector& r, ImageType*);

enum class FillMethod : int32_t { Horizontal, Vertical, Radial90, Radial180, Radial360 };
void ReflectEnum(EnumReflector& r, FillMethod*);

// A picture on a canvas: a sprite, else a whole texture, else a plain
// rectangle of its colour. A filled image shows `fillAmount` of itself
// (health bars, loading bars, cooldown rings); pointers hit the whole rectangle.
class Image : public Graphic {
public:
    Ref<Sprite> sprite;
    Ref<Texture> texture;  // used when there is no sprite
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial: the
    // corner or edge the sweep starts from, 0..3.
    int32_t fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;

    static void Reflect(Reflector& r);

    float fillAmount() const { return fillAmount_; }
    // Clamped to 0..1; anything that is not a number becomes 0.
    void setFillAmount(float amount);

private:
    float fillAmount_ = 1;
};

}  // namespace sq
