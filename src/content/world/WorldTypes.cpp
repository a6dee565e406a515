/*
 * Makes the world's reflected types known to the type registry, then adds the ambient sound
 * generators; it keeps no record of earlier calls.
 */
#include "content/world/WorldTypes.h"

#include "content/world/PropKind.h"
#include "content/world/PropScatter.h"
#include "content/world/TerrainShape.h"
#include "content/world/WorldSounds.h"
#include "content/world/WorldTerrain.h"

namespace sq {

void RegisterWorldTypes()
{
    TypeRegistry::Register<TerrainShape>();
    TypeRegistry::Register<WorldTerrain>();
    TypeRegistry::Register<PropKind>();
    TypeRegistry::Register<PropScatter>();
    WorldSounds::Register();
}

}  // namespace sq
