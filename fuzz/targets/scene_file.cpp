// Scene files as the scene loader reads them, with every game component
// type known: a damaged scene is refused with a reason and the previous
// scene stays; an accepted one runs a few frames and is torn down again.
#include <cstdlib>
#include <filesystem>

#include "FuzzSupport.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"

namespace {

std::string AssetsWithFuzzScene()
{
    namespace fs = std::filesystem;
    const fs::path assets = fs::path(sq::fuzz::ScratchDir()) / "assets";
    fs::create_directories(assets / "scenes");
    // The real prefabs, animators and clips, so instances in a fuzzed scene
    // resolve as they would in the game.
    for (const char* shared : {"resources", "animators", "animations", "physics.json", "shaders", "worlds"}) {
        const fs::path from = fs::path(sq::fuzz::SourceAssets()) / shared;
        std::error_code ignored;
        if (fs::exists(from)) fs::create_symlink(from, assets / shared, ignored);
    }
    return assets.string();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    sq::fuzz::BootEngineOnce(AssetsWithFuzzScene());
    sq::SceneManager::SetBuildList({{"Empty", "", [] {}}, {"Fuzz", "scenes/Fuzz.scene", nullptr}});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace sq;
    fuzz::WriteScratch("assets/scenes/Fuzz.scene", data, size);
    Engine& engine = Engine::current();
    SceneManager::LoadScene("Fuzz");
    for (int i = 0; i < 3; ++i) engine.Frame(1 / 60.0f);
    SceneManager::LoadScene("Empty");
    engine.Frame(1 / 60.0f);
    engine.Frame(1 / 60.0f);
    if (engine.activeScene().name() != "Empty") std::abort();
    return 0;
}
