// The preference store opened on whatever bytes are left where its database
// should be (a torn copy, another program's file, a damaged page). The store
// must open, take a write and give it back, and never lose the damaged file.
#include <cstdlib>
#include <filesystem>

#include "FuzzSupport.h"
#include "platform/storage/PreferenceStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace sq;
    const std::filesystem::path dir = std::filesystem::path(fuzz::ScratchDir()) / "prefs";
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    const std::string path = fuzz::WriteScratch("prefs/prefs.db", data, size);

    auto store = PreferenceStore::Open(path);
    if (!store) std::abort();
    store->GetInt("Coins", 7);
    store->HasKey("ForestLevels");
    store->SetInt("Coins", 130);
    if (store->GetInt("Coins") != 130) std::abort();
    store->Save();
    store.reset();

    if (size > 0) {
        // The bytes that were there are kept: in use, or moved aside.
        bool kept = false;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            if (entry.path().filename().string().rfind("prefs.db", 0) == 0) kept = true;
        }
        if (!kept) std::abort();
    }
    auto reopened = PreferenceStore::Open(path);
    if (!reopened->IsInMemory() && reopened->GetInt("Coins") != 130) std::abort();
    return 0;
}
