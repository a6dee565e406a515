#include "platform/reflect/EngineTypes.h"

#include "platform/core/Assets.h"
#include "platform/core/HeightField.h"
#include "platform/core/Sprite.h"
#include "platform/core/Texture.h"
#include "platform/core/Transform.h"
#include "platform/core/SceneManager.h"
#include "platform/reflect/AssetResolvers.h"
#include "platform/reflect/SceneFile.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

void RegisterEngineTypes()
{
    TypeRegistry::Register<Transform>();
    // The engine builds scene files through this reader; core knows no file format.
    SceneManager::SetFileLoader(&SceneFile::Build);
    // Scene files name textures and sprites ("skin": "SnakeSkin2").
    AssetResolvers::Register("Texture",
                             [](std::string_view n) -> Object* { return Assets::Named<Texture>(n); });
    AssetResolvers::Register("Sprite",
                             [](std::string_view n) -> Object* { return Assets::Named<Sprite>(n); });
    // Terrain colliders, navigation sources and terrain meshes share one field by name.
    AssetResolvers::Register("HeightField",
                             [](std::string_view n) -> Object* { return Assets::Named<HeightField>(n); });
}

}  // namespace sq
