/*
 * Adds Animator to the type registry, the one type registered here.
 */
#include "platform/animation/AnimationTypes.h"

#include "platform/animation/Animator.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

void RegisterAnimationTypes()
{
    TypeRegistry::Register<Animator>();
}

}  // namespace sq
