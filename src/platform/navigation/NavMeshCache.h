#pragma once

#include <cstdint>
#include <string>

namespace sq {

struct NavMeshTiles;

// Baked meshes kept on disk by content hash, so a level whose geometry and
// settings have not changed loads its mesh instead of baking it again (a
// level-sized bake takes on the order of a second; reading it back, a few
// milliseconds). Off until a directory is given.
class NavMeshCache {
public:
    // Where the files go; the app gives a folder in its home. Empty: no cache.
    static void SetDirectory(const std::string& directory);
    static const std::string& directory();

    // The tiles baked for `hash`, if a sound file of them exists. A damaged
    // file is logged and removed, and the caller bakes as if there were none.
    static bool Load(uint64_t hash, NavMeshTiles& out);
    // Keeps the tiles for `hash`; beyond kMaxFiles the files used longest ago
    // go (a Load counts as a use).
    static void Store(uint64_t hash, const NavMeshTiles& tiles);

    static constexpr int kMaxFiles = 16;
};

}  // namespace sq
