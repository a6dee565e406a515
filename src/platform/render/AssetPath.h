#pragma once

#include <string_view>

namespace sq {

// True for a path that stays inside the assets folder: relative, '/'
// between folders, no ".." part and no backslash. Names in scene files go
// through this before they become file paths.
bool IsAssetRelativePath(std::string_view path);

}  // namespace sq
