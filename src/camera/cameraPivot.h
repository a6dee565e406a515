#pragma once

#include "camera/FixedTouchField.h"
#include "platform/core/Component.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "platform/reflect/TypeInfo.h"
#include "snake/SnakeController.h"

namespace sq {

// A pivot over the player that turns with it while it moves, with the touch
// drag while it stands or the finger is down, or slowly on its own.
class cameraPivot : public Component {
public:
    // The last pivot created.
    static inline Ref<cameraPivot> instance;

    Ref<Transform> player;
    Ref<FixedTouchField> touchField;
    float speed = 2;
    Quaternion rotationTarget;
    float heightOffset = 1;  // world units above the player
    bool idle = false;
    // The locomotion whose speed tells whether the player moves: the snake.
    Ref<SnakeController> movebehaviour;

    static void Reflect(Reflector& r);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void findPlayer();
};

}  // namespace sq
