#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace sq {

// Integer preferences under string keys, kept in one database file. Every
// write is on disk (handed to the operating system) when it returns, so a
// crash of the game never loses it; it survives a power loss from the next
// Save(). Writes never sync or checkpoint by themselves, so none holds up a
// frame. Meant for the main thread.
class PreferenceStore {
public:
    // Opens or creates the store at `filePath`. A damaged file is moved aside
    // to "<filePath>.damaged-<n>" (kept, never deleted) and a fresh store
    // starts; if no file can be used at all the store lives in memory for
    // this session. Either case is logged as an error. Never returns null.
    static std::unique_ptr<PreferenceStore> Open(const std::string& filePath);

    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    // The stored value, or `defaultValue` if the key is absent or its stored
    // value is not a 32-bit integer (the latter is logged).
    int GetInt(std::string_view key, int defaultValue = 0);
    void SetInt(std::string_view key, int value);
    bool HasKey(std::string_view key);
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Writes are already safe from a game crash; this also makes them safe
    // from a power loss, by folding the write-ahead log into the main file
    // (the only place that happens). The engine calls it on focus loss and
    // when it shuts down; the game calls it at its commit points (a level
    // won or lost, a purchase, a settings change).
    void Save();

    // The file in use; empty when the store lives in memory.
    const std::string& filePath() const;
    bool IsInMemory() const;

private:
    struct Impl;
    explicit PreferenceStore(std::unique_ptr<Impl> impl);

    std::unique_ptr<Impl> impl_;
};

}  // namespace sq
