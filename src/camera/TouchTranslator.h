#pragma once

#include <string>

#include "camera/FixedTouchField.h"
#include "platform/cameras/FreeLookCamera.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/reflect/TypeInfo.h"
#include "snake/SnakeController.h"

namespace sq {

class Transform;

// Turns the touch field's drags into the free-look camera's axes; with mouse
// and keyboard the camera reads the mouse axes itself and this stands aside.
class TouchTranslator : public Component {
public:
    Ref<SnakeController> snakeController;
    Ref<FreeLookCamera> freeLookCam;
    Ref<FixedTouchField> touchField;
    float sensitivity = 1;
    float time = 0;  // this frame's interpolation factor

    static void Reflect(Reflector& r);

    void Start() override;
    void LateUpdate() override;

    void SetController(SnakeController* controller) { snakeController = controller; }
    // The camera follows and looks at `target`.
    void SetFollowTarget(Transform* target);
    // The input axes the camera reads by itself; empty names: none.
    void UpdateAxisName(const std::string& x, const std::string& y);
    void SetSensitivty(float value) { sensitivity = value * 1.5f; }
    // Horizontal axis to x (degrees), vertical axis to y (0..1), at once.
    void ForceSetValues(float x, float y);
};

}  // namespace sq
