/*
 * Lists the skinned renderer's public settings for reflection and keeps its registration with the
 * render system in step with being enabled.
 */
#include "platform/render/SkinnedMeshRenderer.h"

#include "platform/core/Transform.h"
#include "platform/render/RenderSystem.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

void SkinnedMeshRenderer::Reflect(Reflector& r)
{
    r.Field("sharedMesh", &SkinnedMeshRenderer::sharedMesh);
    r.Field("bones", &SkinnedMeshRenderer::bones);
    r.Field("materials", &SkinnedMeshRenderer::materials);
    r.Field("castShadows", &SkinnedMeshRenderer::castShadows);
    r.Field("receiveShadows", &SkinnedMeshRenderer::receiveShadows);
    r.Field("updateWhenOffscreen", &SkinnedMeshRenderer::updateWhenOffscreen);
}

void SkinnedMeshRenderer::OnEnable()
{
    RenderSystem::Get().Register(*this);
}

void SkinnedMeshRenderer::OnDisable()
{
    // There may be no render system by now; then there is no registration to undo.
    if (RenderSystem* render = RenderSystem::currentOrNull()) render->Unregister(*this);
}

}  // namespace sq
