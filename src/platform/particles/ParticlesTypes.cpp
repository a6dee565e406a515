/*
 * Enters ParticleSystem in the TypeRegistry, the only type registered here.
 */
#include "platform/particles/ParticlesTypes.h"

#include "platform/particles/ParticleSystem.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

void RegisterParticlesTypes()
{
    TypeRegistry::Register<ParticleSystem>();
}

}  // namespace sq
