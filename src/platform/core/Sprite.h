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
    int x = 0, y = 0;  // pixels: the sprite's top-left corner in its texture
    // Pixels from each edge that a sliced image keeps unstretched (the
    // rounded corners of a card): left, bottom, right, top.
    int borderLeft = 0, borderBottom = 0, borderRight = 0, borderTop = 0;
};

}  // namespace sq
