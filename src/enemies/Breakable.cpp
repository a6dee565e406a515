/*
 * On the first touch by an object tagged Player, spawns the broken copy, plays the crate's sound,
 * schedules the removal of the pieces and destroys the crate. A missing copy or a missing
 * SoundManager is logged, and the remaining steps still run.
 */
#include "enemies/Breakable.h"

#include "effects/SoundManager.h"
#include "platform/core/Debug.h"
#include "platform/core/Format.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"

namespace sq {

void Breakable::OnTriggerEnter(Collider& other)
{
    if (!other.gameObject().CompareTag("Player")) return;
    // Two of the snake's colliders may enter in one step: the crate breaks once.
    if (broken_) return;
    broken_ = true;

    const Vector3 at = transform().position();
    GameObject* pieces = nullptr;
    if (destroyedVersion) {
        // The copy appears one unit above the crate's own position and takes over its rotation.
        pieces = &Instantiate(*destroyedVersion, at + Vector3::up(), transform().rotation());
        pieces->SetActive(true);
    } else {
        Debug::LogError(Cat("Crate ", gameObject().name, ": destroyedVersion is not set"), this);
    }
    Debug::Log(Cat("Switching ", gameObject().name, " With its Destroyed Version"), this);

    if (SoundManager* sounds = SoundManager::instance.get()) {
        sounds->PlaySFXAtPoint(soundEffect, other.ClosestPoint(at), volume);
    } else {
        Debug::LogError(Cat("Crate ", gameObject().name, ": no SoundManager to play ", soundEffect), this);
    }
    // The pieces are an object of their own, so they outlast the crate and go removeAfter seconds
    // later.
    if (pieces) Destroy(*pieces, removeAfter);
    Destroy(gameObject());
}

void Breakable::Reflect(Reflector& r)
{
    r.Field("destroyedVersion", &Breakable::destroyedVersion);
    r.Field("removeAfter", &Breakable::removeAfter);
    r.Field("soundEffect", &Breakable::soundEffect);
    r.Field("volume", &Breakable::volume);
    r.ReadOnly("isBroken", &Breakable::isBroken);
}

}  // namespace sq
