/*
 * Exposes the light's settings to reflection by name, and registers the light with the render
 * system while it is enabled.
 */
#include "platform/render/Light.h"

#include "platform/render/RenderSystem.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

void Light::Reflect(Reflector& r)
{
    r.Field("color", &Light::color);
    r.Field("intensity", &Light::intensity);
    r.Field("ambientColor", &Light::ambientColor);
    r.Field("fogColor", &Light::fogColor);
    r.Field("fogStart", &Light::fogStart);
    r.Field("fogEnd", &Light::fogEnd);
    r.Field("skyTopColor", &Light::skyTopColor);
    r.Field("skyHorizonColor", &Light::skyHorizonColor);
    r.Field("shadows", &Light::shadows);
    r.Field("shadowStrength", &Light::shadowStrength);
}

void Light::OnEnable()
{
    RenderSystem::Get().Register(*this);
}

void Light::OnDisable()
{
    // Asks for the current system without requiring one, so a light can be disabled when no render
    // system exists.
    if (RenderSystem* render = RenderSystem::currentOrNull()) render->Unregister(*this);
}

}  // namespace sq
