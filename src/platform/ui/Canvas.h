#pragma once

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Vector2.h"

namespace sq {

class EnumReflector;
class Reflector;

enum class CanvasScaleMode : int32_t {
    ConstantPixelSize,    // one canvas unit is `scaleFactor` pixels
    ScaleWithScreenSize,  // the reference resolution is stretched to the screen
    ScaleWithShorterSide,  // the reference's shorter side is stretched to the screen's shorter side,
                           // so one layout serves portrait and landscape screens
};
void ReflectEnum(EnumReflector& r, CanvasScaleMode*);

// The root of a screen-space user interface. Everything below it is laid out
// in canvas units over the whole screen and drawn in its sort order (higher
// on top). Disabling the component, not the object, hides and mutes it all,
// nested canvases included.
class Canvas : public Component {
public:
    int32_t sortingOrder = 0;
    // A nested canvas sorts by its own order instead of its root's.
    bool overrideSorting = false;
    CanvasScaleMode scaleMode = CanvasScaleMode::ConstantPixelSize;
    float scaleFactor = 1;                  // pixels per unit, ConstantPixelSize
    Vector2 referenceResolution{800, 600};  // canvas units, ScaleWithScreenSize
    float matchWidthOrHeight = 0;           // 0: match the width, 1: the height

    static void Reflect(Reflector& r);

    // The topmost canvas above (or this one).
    Canvas* rootCanvas() const;
    bool isRootCanvas() const { return rootCanvas() == this; }
    // Pixels per canvas unit of this canvas's tree (the root's scaling).
    float effectiveScale() const;
    // The order its graphics sort by.
    int32_t effectiveSortingOrder() const;
    // Drawn: active, enabled, and every canvas above it enabled.
    bool IsShown() const;
};

}  // namespace sq
