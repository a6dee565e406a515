#pragma once

#include <string>
#include <string_view>

namespace sq {

// Whole-file access to the app's data on local disk. Every call is a plain
// POSIX call; nothing here goes through a shell. On failure a call returns
// false and, when `error` is given, a one-line reason that names the path.
class FileSystem {
public:
    // Reads the whole file into `out`. On failure `out` is left as it was.
    static bool ReadAllText(const std::string& path, std::string& out, std::string* error = nullptr);

    // Replaces the file with `text` so that a crash at any moment leaves either
    // the old file or the new one, never a mix: the bytes go to a temporary
    // file beside the target, are synced, renamed over it, and the directory
    // is synced. On failure the old file is untouched and no temporary remains.
    // A new file is readable by its owner only; a replaced one keeps its mode.
    static bool WriteAllText(const std::string& path, std::string_view text, std::string* error = nullptr);

    // True if something (file or directory) exists at `path`.
    static bool Exists(const std::string& path);

    // Removes a file. False if there was nothing to remove or it could not be removed.
    static bool Delete(const std::string& path, std::string* error = nullptr);

    // Creates `path` and any missing parents. True if it is a directory afterwards.
    static bool CreateDirectories(const std::string& path, std::string* error = nullptr);

    // True for the name of a temporary WriteAllText makes (".NAME.tmp-XXXXXX").
    static bool IsTemporaryName(std::string_view fileName);
    // Removes the temporaries that writes interrupted by a crash or power loss
    // left in `dir` (not below it); a finished write never leaves one. Returns
    // how many were removed; those that could not be are reported in `error`.
    static int SweepTemporaries(const std::string& dir, std::string* error = nullptr);
};

}  // namespace sq
