#pragma once

#include <string>

#include "platform/core/Asset.h"
#include "platform/core/Ref.h"
#include "platform/core/Texture.h"

namespace sq {

// A picture for the user interface, cut from a texture.
class Sprite : public Asset {
public:
    int width = 0;   // pixels
    int height = 0;  // pixels
    Ref<Texture> texture;
};

}  // namespace sq
