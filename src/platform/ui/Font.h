#pragma once

#include <string>

#include "platform/core/Asset.h"

namespace sq {

// A typeface asset for texts. The glyphs belong to the renderer, when there
// is one; headless runs lay nothing out and need no font file.
class Font : public Asset {
public:
    std::string file;  // asset path of the font file, read by the renderer
};

}  // namespace sq
