#include "platform/storage/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace sq {

namespace {

void Fail(std::string* error, std::string_view what, const std::string& path, int err)
{
    if (!error) return;
    *error = std::string(what);
    *error += " '";
    *error += path;
    *error += "': ";
    *error += std::error_code(err, std::generic_category()).message();
}

// Keeps the descriptor closed on every path out of a function; close errors
// that matter (after writing) are checked explicitly before this runs.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    int Close()
    {
        int rc = ::close(fd_);
        fd_ = -1;
        return rc;
    }

private:
    int fd_;
};

// What marks a temporary: "." + name + kTemporaryMark + six characters of mkostemp.
constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr size_t kTemporaryRandom = 6;

std::string ParentOf(const std::string& path)
{
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool WriteFully(int fd, std::string_view text)
{
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

bool FileSystem::ReadAllText(const std::string& path, std::string& out, std::string* error)
{
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        Fail(error, "cannot open", path, errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        Fail(error, "cannot inspect", path, errno);
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        Fail(error, "cannot read", path, EISDIR);
        return false;
    }

    // The size is only a hint: the file may change while we read, so read to
    // the end rather than trusting it.
    std::string text;
    text.reserve(st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0);
    char buffer[16384];
    for (;;) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail(error, "cannot read", path, errno);
            return false;
        }
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    out.swap(text);
    return true;
}

bool FileSystem::WriteAllText(const std::string& path, std::string_view text, std::string* error)
{
    if (path.empty() || path.back() == '/') {
        Fail(error, "cannot write", path, EISDIR);
        return false;
    }
    const std::string dir = ParentOf(path);
    const std::size_t slash = path.find_last_of('/');
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    // The temporary lives in the target's own directory so the rename stays on
    // one filesystem and is atomic; its name is trimmed so a long target name
    // cannot push it past the filesystem's name limit.
    if (base.size() > 64) base.resize(64);
    std::string temp = dir + "/." + base + std::string(kTemporaryMark) + "XXXXXX";

    FileDescriptor fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (fd.get() < 0) {
        Fail(error, "cannot create a temporary file for", path, errno);
        return false;
    }
    auto abandon = [&](std::string_view what, int err) {
        Fail(error, what, path, err);
        ::unlink(temp.c_str());
        return false;
    };

    struct stat old {};
    if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        if (::fchmod(fd.get(), old.st_mode & 07777) != 0) return abandon("cannot keep the mode of", errno);
    }
    if (!WriteFully(fd.get(), text)) return abandon("cannot write", errno);
    if (::fsync(fd.get()) != 0) return abandon("cannot sync", errno);
    if (fd.Close() != 0) return abandon("cannot finish writing", errno);
    if (::rename(temp.c_str(), path.c_str()) != 0) return abandon("cannot replace", errno);

    // Without this the rename itself may not survive a power loss, and the
    // old file would come back.
    FileDescriptor dirFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dirFd.get() < 0 || (::fsync(dirFd.get()) != 0 && errno != EINVAL)) {
        Fail(error, "replaced, but could not sync the directory of", path, errno);
        return false;
    }
    return true;
}

bool FileSystem::Exists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

bool FileSystem::Delete(const std::string& path, std::string* error)
{
    if (::unlink(path.c_str()) != 0) {
        Fail(error, "cannot delete", path, errno);
        return false;
    }
    return true;
}

bool FileSystem::CreateDirectories(const std::string& path, std::string* error)
{
    if (path.empty()) {
        Fail(error, "cannot create directory", path, ENOENT);
        return false;
    }
    // Walk down from the top so each parent exists before its child; a
    // component that already exists is fine as long as it is a directory.
    std::size_t pos = 0;
    for (;;) {
        pos = path.find('/', pos + 1);
        const std::string prefix = path.substr(0, pos);
        if (!prefix.empty() && ::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) {
            Fail(error, "cannot create directory", prefix, errno);
            return false;
        }
        if (pos == std::string::npos) break;
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        Fail(error, "cannot create directory", path, errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        Fail(error, "cannot create directory", path, ENOTDIR);
        return false;
    }
    return true;
}

bool FileSystem::IsTemporaryName(std::string_view name)
{
    const size_t tail = kTemporaryMark.size() + kTemporaryRandom;
    if (name.size() < 1 + tail || name.front() != '.') return false;
    if (name.substr(name.size() - tail, kTemporaryMark.size()) != kTemporaryMark) return false;
    for (char c : name.substr(name.size() - kTemporaryRandom)) {
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alnum) return false;
    }
    return true;
}

int FileSystem::SweepTemporaries(const std::string& dir, std::string* error)
{
    DIR* d = ::opendir(dir.c_str());
    if (!d) {
        Fail(error, "cannot list", dir, errno);
        return 0;
    }
    int removed = 0;
    while (const dirent* entry = ::readdir(d)) {
        if (!IsTemporaryName(entry->d_name)) continue;
        const std::string path = dir + "/" + entry->d_name;
        // Only plain files: lstat, so a link named like one is never followed.
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (::unlink(path.c_str()) == 0) {
            ++removed;
        } else {
            Fail(error, "cannot remove", path, errno);
        }
    }
    ::closedir(d);
    return removed;
}

}  // namespace sq
