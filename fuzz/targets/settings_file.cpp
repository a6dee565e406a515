// The settings file as the menu's settings component reads it, on the real
// menu scene: whatever the bytes, the game ends up with a settings file it
// can read, and a damaged one is kept aside rather than lost.
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/services/Application.h"
#include "platform/storage/FileSystem.h"
#include "platform/storage/JsonUtility.h"
#include "records/PlayerGameSettings.h"
#include "settings/Settings.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    using namespace sq;
    fuzz::BootEngineOnce(fuzz::SourceAssets());
    Application::SetUrlOpener("true");
    std::string error;
    if (!SceneManager::ReadBuildList(fuzz::SourceAssets(), &error)) std::abort();
    SceneManager::LoadScene(0);
    for (int i = 0; i < 3; ++i) Engine::current().Frame(1 / 60.0f);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace sq;
    Settings* settings = GameObject::FindObjectOfType<Settings>(true);
    if (!settings) std::abort();  // the menu scene lost its settings component
    const std::string path = Settings::FilePath();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    FileSystem::Delete(path + ".damaged");
    if (!FileSystem::WriteAllText(path, bytes)) std::abort();

    settings->LoadData(path);

    std::string text;
    PlayerGameSettings reread{};
    if (!FileSystem::ReadAllText(path, text) || !JsonUtility::FromJsonOverwrite(text, reread)) {
        std::abort();  // the game left a settings file it cannot read
    }
    PlayerGameSettings asGiven{};
    if (!JsonUtility::FromJsonOverwrite(bytes, asGiven)) {
        std::string kept;
        if (!FileSystem::ReadAllText(path + ".damaged", kept) || kept != bytes) std::abort();  // lost
    }
    return 0;
}
