// Prefab files as Resources::Load reads them: a template is built or refused
// with a reason; a built template can be copied into the scene and removed.
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/reflect/SceneFile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    sq::fuzz::BootEngineOnce(sq::fuzz::SourceAssets());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace sq;
    const std::string path = fuzz::WriteScratch("Fuzz.prefab", data, size);
    std::string error;
    GameObject* root = SceneFile::BuildTemplate(path, &error);
    if (!root) {
        if (error.empty()) std::abort();
        return 0;
    }
    GameObject& copy = Instantiate(*root);
    Engine& engine = Engine::current();
    engine.Frame(1 / 60.0f);
    Destroy(copy);
    DestroyImmediate(*root);
    engine.Frame(1 / 60.0f);
    return 0;
}
