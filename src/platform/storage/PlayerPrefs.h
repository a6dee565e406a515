#pragma once

#include <string_view>

namespace sq {

class PreferenceStore;

// The game's door to its preferences: static calls onto the app's one
// PreferenceStore. The app owns the store and attaches it here; a store that
// is destroyed while attached detaches itself.
class PlayerPrefs {
public:
    // Attaches the app's store (not owned); nullptr detaches.
    static void Use(PreferenceStore* store);
    // The attached store, or nullptr.
    static PreferenceStore* store();

    // With no store attached reads answer with the default and writes are
    // dropped, with one error logged until a store is attached again.
    static int GetInt(std::string_view key, int defaultValue = 0);
    static void SetInt(std::string_view key, int value);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    static void Save();
};

}  // namespace sq
