#pragma once

#include <string>

namespace sq {

// Where the app keeps what it writes. The home holds the preference store;
// its "files" subdirectory is the data directory the game builds names on.
class AppPaths {
public:
    // $XDG_DATA_HOME/serpent-quest, else $HOME/.local/share/serpent-quest.
    static std::string DefaultHome();

    // Makes `dir` the app's home, creating it and its "files" subdirectory.
    // A failure is logged; the paths are set regardless so later file
    // operations report their own errors.
    static void SetHome(const std::string& dir);

    // The app home. Asking before SetHome settles it at DefaultHome().
    static const std::string& home();

    // home() + "/files". The game appends its file names to this as a plain
    // string, so a name such as "\\UnlockedStats.data" lands in the home
    // beside files/, which is where those files have always lived.
    static const std::string& persistentDataPath();

    // home() + "/prefs.sqlite".
    static std::string preferencesFile();
};

}  // namespace sq
