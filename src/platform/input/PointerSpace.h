#pragma once

#include "platform/core/Vector2.h"
#include "platform/core/Vector2Int.h"

namespace sq {

// The one pointer space of the engine, and the window backend's side of it.
//
// Every pointer position fed to InputState (mouse, touches) and read by
// game code, the event system and the canvases is in screen pixels: the
// render resolution (Screen::width x Screen::height), origin at the bottom
// left. The window may be larger or smaller than that resolution (a half
// resolution setting, a high-density display): the frame is stretched over
// the whole window, so a backend maps each event from window coordinates
// (origin top left, as windowing systems report them) with FromWindow.
// The mouse's travel (FeedMouseDelta, the "Mouse X"/"Mouse Y" axes) is the
// device's own, in window pixels with y up, so a look turns as far at every
// resolution.
class PointerSpace {
public:
    // A window point to screen pixels. `window` and `screen` are sizes in
    // pixels; a degenerate window maps everything to the origin.
    static Vector2 FromWindow(Vector2 windowPoint, Vector2Int window, Vector2Int screen);
};

}  // namespace sq
