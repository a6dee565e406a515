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
// are placed in world space after the animator posed the head. At rest the
// body lies behind the head, straight or swinging side to side in an S, and
// may rise to a raised head; a model that does not travel (the menu's
// turntable) keeps that rest shape in its own frame and turns with it.
class SnakeBody : public Component {
public:
    Ref<Transform> head;
    std::vector<Ref<Transform>> segments;  // neck to tail
    float spacing = 0.3f;                  // metres between segments
    float slitherAmplitude = 0.12f;        // metres at full speed
    float slitherWavelength = 1.6f;        // metres of body per wave
    bool followPath = true;                // false: the body keeps its rest shape in the model's frame
    float restSwing = 0;                   // degrees the resting body swings from straight back (0: straight)
    float restWaveLength = 2.0f;           // metres of resting body per side-to-side wave
    float restRaise = 0;                   // metres the resting head is held above the lying body
    float restNeck = 0.6f;                 // metres of resting body that rise to the raised head

    static void Reflect(Reflector& r);

    void Start() override;
    void LateUpdate() override;

private:
    // Lays the trail behind the head in the rest shape.
    void LayAtRest();
    void PlaceSegments(float speed);

    std::vector<Vector3> trail_;  // head positions, newest first, at least `spacing`/4 apart
    float travelled_ = 0;         // metres the head has moved
    bool laid_ = false;           // the rest shape is placed (a model that does not travel)
};

}  // namespace sq
