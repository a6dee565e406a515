/*
 * Keeps baked tiles on disk, one file per content hash, so an unchanged scene need not be baked
 * again. Store writes the fields in a fixed order, ends with a checksum and then prunes the
 * directory. Load has Parse check the bytes, deletes a file it cannot use and renews the time of a
 * good one, which is what Prune sorts by. Both do nothing while the shared directory is empty.
 * Store and Parse must agree field by field.
 */
#include "platform/navigation/NavMeshCache.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/core/Debug.h"
#include "platform/navigation/NavMeshBaker.h"
#include "platform/storage/FileSystem.h"

namespace sq {

namespace {

// File layout, native byte order (the file never leaves the machine that wrote it):
//   magic "SQNM", version, content hash, origin xyz, tile width, max tiles,
//   max polygons per tile, tile count, then each tile as the hash of its
//   input, size and bytes, and last a checksum of everything before it.
constexpr char kMagic[4] = {'S', 'Q', 'N', 'M'};
// Raise this whenever the layout changes; an old file still has a valid checksum and would
// otherwise be read with the new layout.
constexpr uint32_t kVersion = 2;
constexpr const char* kSuffix = ".navmesh";

// A local static is built on the first call, so the string exists even if another static's
// constructor asks for it.
std::string& Directory()
{
    static std::string dir;
    return dir;
}

uint64_t Checksum(std::string_view bytes)
{
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

std::string PathFor(uint64_t hash)
{
    char name[17];
    // Sixteen hex digits plus the terminator fill the 17 bytes; hash 255 becomes 00000000000000ff.
    std::snprintf(name, sizeof(name), "%016llx", static_cast<unsigned long long>(hash));
    return Directory() + "/" + name + kSuffix;
}

// Appends the raw bytes, so T must be trivially copyable. Fields are put one at a time, which
// keeps struct padding out of the file.
template <class T>
void Put(std::string& out, const T& value)
{
    out.append(reinterpret_cast<const char*>(&value), sizeof(T));
}

// Reads forward through a file's bytes; any read past the end fails the whole parse.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    template <class T>
    bool Get(T& value)
    {
        // at_ never passes the end, so this subtraction cannot wrap, while adding a large n to at_
        // could.
        if (bytes_.size() - at_ < sizeof(T)) return false;
        std::memcpy(&value, bytes_.data() + at_, sizeof(T));
        at_ += sizeof(T);
        return true;
    }
    bool Take(size_t n, std::vector<unsigned char>& out)
    {
        // The size is checked before anything is allocated, so a wrong length in the file cannot
        // ask for a huge buffer.
        if (bytes_.size() - at_ < n) return false;
        out.assign(bytes_.begin() + static_cast<long>(at_), bytes_.begin() + static_cast<long>(at_ + n));
        at_ += n;
        return true;
    }
    size_t left() const { return bytes_.size() - at_; }

private:
    std::string_view bytes_;
    size_t at_ = 0;
};

enum class ParseResult { Read, Damaged, OtherVersion };

// Fills a local result and moves it to out only at the very end, so a rejected file leaves the
// caller's tiles untouched.
ParseResult Parse(std::string_view bytes, uint64_t hash, NavMeshTiles& out)
{
    constexpr ParseResult kDamaged = ParseResult::Damaged;
    if (bytes.size() < sizeof(uint64_t)) return kDamaged;
    const std::string_view body = bytes.substr(0, bytes.size() - sizeof(uint64_t));
    uint64_t stored = 0;
    std::memcpy(&stored, bytes.data() + body.size(), sizeof(stored));
    // The checksum comes first, so a cut-off or altered file is turned away before any field is
    // used.
    if (stored != Checksum(body)) return kDamaged;

    Reader r(body);
    char magic[4];
    uint32_t version = 0, count = 0;
    uint64_t fileHash = 0;
    NavMeshTiles tiles;
    if (!r.Get(magic) || std::memcmp(magic, kMagic, 4) != 0 || !r.Get(version)) return kDamaged;
    // Written by an older build of the game: sound, but not what this one reads.
    if (version != kVersion) return ParseResult::OtherVersion;
    if (!r.Get(fileHash) || fileHash != hash) return kDamaged;
    if (!r.Get(tiles.origin.x) || !r.Get(tiles.origin.y) || !r.Get(tiles.origin.z) ||
        !r.Get(tiles.tileWidth) || !r.Get(tiles.maxTiles) || !r.Get(tiles.maxPolys) || !r.Get(count)) {
        return kDamaged;
    }
    // A count above the grid's places cannot be right, and this check also bounds the resize
    // below.
    if (tiles.maxTiles <= 0 || tiles.maxPolys <= 0 || count > static_cast<uint32_t>(tiles.maxTiles))
        return kDamaged;
    tiles.tiles.resize(count);
    tiles.inputs.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t size = 0;
        if (!r.Get(tiles.inputs[i]) || !r.Get(size) || !r.Take(size, tiles.tiles[i])) return kDamaged;
    }
    // Leftover bytes mean the fields did not line up with the layout.
    if (r.left() != 0) return kDamaged;
    out = std::move(tiles);
    return ParseResult::Read;
}

// Deletes the files beyond kMaxFiles that have gone unused the longest. Errors are ignored; a file
// that cannot be removed is met again after the next Store.
void Prune()
{
    std::error_code ec;
    std::vector<std::filesystem::directory_entry> files;
    for (const auto& e : std::filesystem::directory_iterator(Directory(), ec)) {
        // Other files in the directory are neither counted nor deleted.
        if (e.is_regular_file(ec) && e.path().extension() == kSuffix) files.push_back(e);
    }
    if (static_cast<int>(files.size()) <= NavMeshCache::kMaxFiles) return;
    // Most recently used first (Load renews a file's time).
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
        std::error_code e1, e2;
        return a.last_write_time(e1) > b.last_write_time(e2);
    });
    for (size_t i = NavMeshCache::kMaxFiles; i < files.size(); ++i)
        std::filesystem::remove(files[i].path(), ec);
}

}  // namespace

void NavMeshCache::SetDirectory(const std::string& directory)
{
    Directory() = directory;
}

const std::string& NavMeshCache::directory()
{
    return Directory();
}

bool NavMeshCache::Load(uint64_t hash, NavMeshTiles& out)
{
    if (Directory().empty()) return false;
    const std::string path = PathFor(hash);
    if (!FileSystem::Exists(path)) return false;
    std::string bytes;
    std::string error;
    if (!FileSystem::ReadAllText(path, bytes, &error)) {
        Debug::LogWarning("Navigation cache: " + error + "; baking instead");
        return false;
    }
    switch (Parse(bytes, hash, out)) {
        case ParseResult::Read:
            break;
        case ParseResult::OtherVersion:
            Debug::Log("Navigation cache: " + path + " is from another version of the game; the mesh is baked again");
            FileSystem::Delete(path);
            return false;
        case ParseResult::Damaged:
            Debug::LogWarning("Navigation cache: " + path + " is damaged; it is removed and the mesh baked again");
            FileSystem::Delete(path);
            return false;
    }
    // The file's time is its last use: pruning keeps the meshes still loaded,
    // not the ones written last.
    std::error_code ec;
    // A failure here is ignored: the mesh is already loaded, and the file merely looks older to
    // Prune.
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now(), ec);
    return true;
}

void NavMeshCache::Store(uint64_t hash, const NavMeshTiles& tiles)
{
    if (Directory().empty()) return;
    std::string error;
    if (!FileSystem::CreateDirectories(Directory(), &error)) {
        Debug::LogWarning("Navigation cache: " + error + "; the mesh is not kept");
        return;
    }
    std::string bytes;
    // 64 leaves room for the header and checksum. It is only a reserve to avoid regrowing the
    // string.
    size_t total = 64;
    for (const auto& t : tiles.tiles)
        total += t.size() + sizeof(uint32_t) + sizeof(uint64_t);
    bytes.reserve(total);
    bytes.append(kMagic, 4);
    Put(bytes, kVersion);
    Put(bytes, hash);
    Put(bytes, tiles.origin.x);
    Put(bytes, tiles.origin.y);
    Put(bytes, tiles.origin.z);
    Put(bytes, tiles.tileWidth);
    Put(bytes, tiles.maxTiles);
    Put(bytes, tiles.maxPolys);
    Put(bytes, static_cast<uint32_t>(tiles.tiles.size()));
    for (size_t i = 0; i < tiles.tiles.size(); ++i) {
        const auto& t = tiles.tiles[i];
        // A tile without an input hash is written with 0, so the lists have equal length when read
        // back.
        Put(bytes, i < tiles.inputs.size() ? tiles.inputs[i] : uint64_t{0});
        Put(bytes, static_cast<uint32_t>(t.size()));
        bytes.append(reinterpret_cast<const char*>(t.data()), t.size());
    }
    // The checksum is computed before Put appends it, so it covers just the bytes ahead of it, as
    // Parse expects.
    Put(bytes, Checksum(bytes));
    if (!FileSystem::WriteAllText(PathFor(hash), bytes, &error)) {
        Debug::LogWarning("Navigation cache: " + error + "; the mesh is not kept");
        return;
    }
    Prune();
}

}  // namespace sq
