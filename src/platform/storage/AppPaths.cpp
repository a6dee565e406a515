#include "platform/storage/AppPaths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/core/Debug.h"
#include "platform/storage/FileSystem.h"

namespace sq {

namespace {

constexpr const char* kAppFolder = "serpent-quest";

struct Paths {
    bool set = false;
    std::string home;
    std::string data;
};

// Never destroyed: objects torn down at exit (an engine held by a static,
// the analytics log it flushes) still ask where the home is after this
// file's statics would have gone.
Paths& State()
{
    static Paths* paths = new Paths;
    return *paths;
}

// $HOME is what the user asked for; the password database is only consulted
// when a launcher strips the environment.
std::string UserHome()
{
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && *found->pw_dir) {
        return found->pw_dir;
    }
    return {};
}

void EnsureSet()
{
    if (!State().set) AppPaths::SetHome(AppPaths::DefaultHome());
}

}  // namespace

std::string AppPaths::DefaultHome()
{
    // The XDG base directory rules say a relative value is invalid and must
    // be ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
        return std::string(xdg) + "/" + kAppFolder;
    }
    std::string home = UserHome();
    if (home.empty()) {
        Debug::LogWarning("app paths: no home directory is known; keeping data in the current directory");
        return std::string("./") + kAppFolder;
    }
    return home + "/.local/share/" + kAppFolder;
}

void AppPaths::SetHome(const std::string& dir)
{
    std::string home = dir;
    while (home.size() > 1 && home.back() == '/')
        home.pop_back();

    Paths& paths = State();
    paths.set = true;
    paths.home = home;
    paths.data = home + "/files";

    std::string error;
    if (!FileSystem::CreateDirectories(paths.data, &error)) {
        Debug::LogError("app paths: cannot prepare the app home '" + home + "': " + error);
        return;
    }
    // A write cut off by a crash or power loss leaves its temporary beside
    // the target: the game's files live in the home (names "\\Name" appended
    // to files) and in files/. The targets themselves are whole, old or new.
    for (const std::string& dir : {paths.home, paths.data}) {
        error.clear();
        const int removed = FileSystem::SweepTemporaries(dir, &error);
        if (removed > 0)
            Debug::Log("app paths: removed " + std::to_string(removed) + " temporary file" +
                       (removed == 1 ? "" : "s") + " of interrupted writes in '" + dir + "'");
        if (!error.empty()) Debug::LogWarning("app paths: " + error);
    }
}

const std::string& AppPaths::home()
{
    EnsureSet();
    return State().home;
}

const std::string& AppPaths::persistentDataPath()
{
    EnsureSet();
    return State().data;
}

std::string AppPaths::preferencesFile()
{
    return home() + "/prefs.sqlite";
}

}  // namespace sq
