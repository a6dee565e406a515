/*
 * Forwards trigger enter and exit events to one of two flags on the camera control, chosen by
 * index, which LimitOffsets there reads.
 */
#include "camera/cameraTrigger.h"

#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"

namespace sq {

bool cameraTrigger::Ignored(const Collider& other)
{
    const GameObject& go = other.gameObject();
    return go.CompareTag("Player") || go.CompareTag("interactable") || go.CompareTag("runTrigger") ||
           go.CompareTag("triggers");
}

void cameraTrigger::Report(const Collider& other, bool touching)
{
    // The filter applies to exits as well as entries, so the player leaving a volume cannot clear
    // a flag that a wall has set.
    if (Ignored(other) || !control) return;
    if (index == 1) {
        control->collided1 = touching;
    } else {
        control->collided2 = touching;
    }
}

void cameraTrigger::Reflect(Reflector& r)
{
    r.Field("index", &cameraTrigger::index);
    r.Field("control", &cameraTrigger::control);
}

}  // namespace sq
