/*
 * Makes the renderer's component and record types known to the type registry, and routes asset
 * names for meshes, textures and sprites to the lookups in Meshes and Textures.
 */
#include "platform/render/RenderTypes.h"

#include "platform/core/Sprite.h"
#include "platform/core/Texture.h"
#include "platform/reflect/AssetResolvers.h"
#include "platform/reflect/TypeInfo.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Meshes.h"
#include "platform/render/ParticleSystemRenderer.h"
#include "platform/render/ProceduralMesh.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/Textures.h"
#include "platform/render/Tube.h"

namespace sq {

void RegisterRenderTypes()
{
    TypeRegistry::Register<Material>();
    TypeRegistry::Register<ProceduralMesh>();
    TypeRegistry::Register<MeshFilter>();
    TypeRegistry::Register<MeshRenderer>();
    TypeRegistry::Register<SkinnedMeshRenderer>();
    TypeRegistry::Register<Light>();
    TypeRegistry::Register<ParticleSystemRenderer>();
    TypeRegistry::Register<Tube>();
    // Each lambda declares Object* as its return type, so the typed pointer from the lookup is
    // converted to the base pointer the resolver table works with. That conversion needs the full
    // class definitions, which is why the asset headers are included here and forward declarations
    // would not do.
    AssetResolvers::Register("Mesh", [](std::string_view n) -> Object* { return Meshes::Find(n); });
    // Replaces the plain named-asset lookups: files and generated pictures first.
    AssetResolvers::Register("Texture", [](std::string_view n) -> Object* { return Textures::Find(n); });
    AssetResolvers::Register("Sprite", [](std::string_view n) -> Object* { return Textures::FindSprite(n); });
}

}  // namespace sq
