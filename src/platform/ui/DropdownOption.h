#pragma once

#include <string>

#include "platform/core/Ref.h"
#include "platform/core/Sprite.h"

namespace sq {

class Reflector;

// One entry of a dropdown.
struct DropdownOption {
    std::string text;
    Ref<Sprite> image;

    static void Reflect(Reflector& r);
};

}  // namespace sq
