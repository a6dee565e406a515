/*
 * Gives the blend modes and the renderer's fields the names by which reflection knows them, so the
 * look of particles can be set as data.
 */
#include "platform/render/ParticleSystemRenderer.h"

#include "platform/reflect/TypeInfo.h"

namespace sq {

void ReflectEnum(EnumReflector& r, ParticleBlend*)
{
    r.Value("Additive", ParticleBlend::Additive);
    r.Value("Alpha", ParticleBlend::Alpha);
}

void ParticleSystemRenderer::Reflect(Reflector& r)
{
    r.Field("blend", &ParticleSystemRenderer::blend);
    r.Field("sprite", &ParticleSystemRenderer::sprite);
    r.Field("nearFade", &ParticleSystemRenderer::nearFade);
}

}  // namespace sq
