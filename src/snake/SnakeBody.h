#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "platform/core/Vector3.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

// Lays the body's segments along the path the head has taken, `spacing`
// apart, with a side-to-side slither that grows with speed. The segments
// are placed in world space after the animator posed the head.
class SnakeBody : public Component {
public:
    Ref<Transform> head;
    std::vector<Ref<Transform>> segments;  // neck to tail
    float spacing = 0.3f;                  // metres between segments
    float slitherAmplitude = 0.12f;        // metres at full speed
    float slitherWavelength = 1.6f;        // metres of body per wave

    static void Reflect(Reflector& r);

    void Start() override;
    void LateUpdate() override;

private:
    // Lays the segments straight behind the head, as a snake at rest.
    void Straighten();

    std::vector<Vector3> trail_;  // head positions, newest first, at least `spacing`/4 apart
    float travelled_ = 0;         // metres the head has moved
};

}  // namespace sq
