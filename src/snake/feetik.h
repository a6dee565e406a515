#pragma once

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Coroutine.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "platform/core/Vector3.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

// Pitches its object a small step per frame toward the side where the
// ground under a front and a back point lies farther away, with a dead band
// and a short lock against swinging back and forth.
class feetik : public Component {
public:
    Ref<Transform> raycastPointFront;
    Ref<Transform> raycastPointBack;
    float rotationFactor = 0.1f;  // degrees per frame
    int32_t ground = -1;          // layer mask the rays hit
    Vector3 positionHitA;
    Vector3 positionHitB;
    bool rotatingForward = false;
    bool rotatingBackward = false;
    bool resetingBools = false;

    static void Reflect(Reflector& r);

    void Update() override;

private:
    Coroutine Unlock();
};

}  // namespace sq
