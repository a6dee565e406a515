/*
 * Enabling the component registers it with the render system and disabling unregisters it.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/core/Engine.h"
#include "platform/render/RenderSystem.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

void MeshRenderer::Reflect(Reflector& r)
{
    r.Field("material", &MeshRenderer::material);
    r.Field("castShadows", &MeshRenderer::castShadows);
    r.Field("receiveShadows", &MeshRenderer::receiveShadows);
}

void MeshRenderer::OnEnable()
{
    RenderSystem::Get().Register(*this);
}

void MeshRenderer::OnDisable()
{
    // This lookup can give null, unlike Get() above, so disabling with no render system around
    // does nothing.
    if (RenderSystem* render = RenderSystem::currentOrNull()) render->Unregister(*this);
}

}  // namespace sq
