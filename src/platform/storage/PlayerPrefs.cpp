/*
 * Forwards preference calls to one attached store through a shared pointer. Reads check that
 * pointer themselves and fall back silently, while writes pass through a check that logs the first
 * drop.
 */
#include "platform/storage/PlayerPrefs.h"

#include <string>

#include "platform/core/Debug.h"
#include "platform/storage/PreferenceStore.h"

namespace sq {

namespace {

PreferenceStore* g_store = nullptr;
// Set by the first dropped write and cleared by each attach or detach, so a later detached spell
// is reported once more.
bool g_reportedDetached = false;

// A game that writes every frame would flood the log otherwise; the first
// dropped write is the one that says what went wrong.
bool Attached(std::string_view action, std::string_view key)
{
    if (g_store) return true;
    if (!g_reportedDetached) {
        g_reportedDetached = true;
        std::string message = "PlayerPrefs: no preference store attached; ";
        message += action;
        if (!key.empty()) {
            message += " '";
            message += key;
            message += "'";
        }
        message += " is dropped (later drops are not reported)";
        Debug::LogError(message);
    }
    return false;
}

}  // namespace

void PlayerPrefs::Use(PreferenceStore* store)
{
    g_store = store;
    g_reportedDetached = false;
}

PreferenceStore* PlayerPrefs::store()
{
    return g_store;
}

int PlayerPrefs::GetInt(std::string_view key, int defaultValue)
{
    // Does not use the logging check, so a read without a store leaves the single report for a
    // dropped write.
    return g_store ? g_store->GetInt(key, defaultValue) : defaultValue;
}

void PlayerPrefs::SetInt(std::string_view key, int value)
{
    if (Attached("SetInt", key)) g_store->SetInt(key, value);
}

bool PlayerPrefs::HasKey(std::string_view key)
{
    return g_store && g_store->HasKey(key);
}

void PlayerPrefs::DeleteKey(std::string_view key)
{
    if (Attached("DeleteKey", key)) g_store->DeleteKey(key);
}

void PlayerPrefs::DeleteAll()
{
    // The empty key keeps the quoted name out of the log message.
    if (Attached("DeleteAll", {})) g_store->DeleteAll();
}

void PlayerPrefs::Save()
{
    if (Attached("Save", {})) g_store->Save();
}

}  // namespace sq
