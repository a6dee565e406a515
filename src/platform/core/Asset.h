#pragma once

#include <string>

#include "platform/core/Object.h"

namespace sq {

// An object that is not part of a scene: a texture, a sprite, a sound. Scene
// files and the console name an asset by its name; the module that owns
// assets of a kind resolves those names (see AssetResolvers).
class Asset : public Object {
public:
    std::string name;
};

}  // namespace sq
