/*
 * Casts two rays along the object's own down direction each frame and pitches the object until
 * both ground distances nearly match, a turn one way locking out the other until a delayed
 * coroutine clears the lock.
 */
#include "snake/feetik.h"

#include "platform/physics/Physics.h"
#include "platform/physics/RaycastHit.h"

namespace sq {

void feetik::Update()
{
    if (!raycastPointFront || !raycastPointBack) return;
    const Vector3 down = -transform().up();
    const Vector3 front = raycastPointFront->position();
    const Vector3 back = raycastPointBack->position();
    RaycastHit hit;
    // A ray that hits nothing within 5 units keeps the previous hit point, so the distance below
    // is measured to that older point.
    if (Physics::Raycast(front, down, hit, 5, ground)) positionHitA = hit.point;
    if (Physics::Raycast(back, down, hit, 5, ground)) positionHitB = hit.point;
    const float dF = Vector3::Distance(front, positionHitA);
    const float dB = Vector3::Distance(back, positionHitB);
    // With dB at 1.10, a dF of 1.20 exceeds 1.15 and turns forward, while 1.12 turns neither way.
    if (dF > dB + 0.05f && !rotatingBackward) {
        rotatingForward = true;
        transform().Rotate(Vector3::right(), rotationFactor, Space::Self);
    } else if (dF < dB - 0.05f && !rotatingForward) {
        rotatingBackward = true;
        transform().Rotate(Vector3::right(), -rotationFactor, Space::Self);
    } else if (!resetingBools) {
        // Also reached when the opposite turn is wanted but still locked; the flag keeps a second
        // Unlock from starting during the wait.
        resetingBools = true;
        StartCoroutine(Unlock());
    }
}

Coroutine feetik::Unlock()
{
    co_await WaitForSeconds{0.5f};
    resetingBools = false;
    rotatingForward = false;
    rotatingBackward = false;
}

void feetik::Reflect(Reflector& r)
{
    r.Field("raycastPointFront", &feetik::raycastPointFront);
    r.Field("raycastPointBack", &feetik::raycastPointBack);
    r.Field("rotationFactor", &feetik::rotationFactor);
    r.Field("ground", &feetik::ground);
    r.Field("positionHitA", &feetik::positionHitA);
    r.Field("positionHitB", &feetik::positionHitB);
    r.Field("rotatingForward", &feetik::rotatingForward);
    r.Field("rotatingBackward", &feetik::rotatingBackward);
    r.Field("resetingBools", &feetik::resetingBools);
}

}  // namespace sq
