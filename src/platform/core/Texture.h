#pragma once

#include <string>

#include "platform/core/Asset.h"

namespace sq {

// An image asset: a skin, a picture. What the game code holds is a weak
// `Ref<Texture>`; the pixels belong to the renderer, when there is one.
class Texture : public Asset {
public:
    int width = 0;   // pixels
    int height = 0;  // pixels
};

}  // namespace sq
