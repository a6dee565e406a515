/*
 * Checks a path by its text alone, part by part, without touching the disk.
 */
#include "platform/render/AssetPath.h"

namespace sq {

bool IsAssetRelativePath(std::string_view path)
{
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos) return false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        // Whole parts are compared: "a..b" passes, "a/../b" fails.
        if (path.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

}  // namespace sq
