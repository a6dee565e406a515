#pragma once

#include "platform/core/Ref.h"
#include "platform/core/Vector2.h"

namespace sq {

class GameObject;

// What a pointer handler is told: which pointer, where it is and what it
// pressed. Positions are screen pixels with the origin at the bottom left.
struct PointerEventData {
    // The mouse's left button is -1 (as its right and middle would be -2 and
    // -3); a touch carries its finger id. Scripted clicks use kScriptedPointer.
    static constexpr int kMousePointer = -1;
    static constexpr int kScriptedPointer = -10;

    int pointerId = kMousePointer;
    Vector2 position;       // current position
    Vector2 delta;          // movement since the last event of this pointer
    Vector2 pressPosition;  // where the press began
    int clickCount = 0;
    bool dragging = false;
    bool eligibleForClick = false;
    // A handler of IInitializePotentialDragHandler may clear this so that
    // dragging starts with the first movement (sliders, joysticks).
    bool useDragThreshold = true;

    Ref<GameObject> pointerEnter;     // topmost object under the pointer
    Ref<GameObject> pointerPress;     // the object that took the press
    Ref<GameObject> rawPointerPress;  // the object hit by the press, handler or not
    Ref<GameObject> pointerDrag;      // the object being dragged
};

}  // namespace sq
