/*
 * Compares hashes, never text: the name is hashed once and may match either stored hash.
 */
#include "platform/animation/AnimatorStateInfo.h"

#include "platform/animation/Animator.h"

namespace sq {

bool AnimatorStateInfo::IsName(std::string_view name) const
{
    const int32_t h = Animator::StringToHash(name);
    return h == shortNameHash || h == fullPathHash;
}

}  // namespace sq
