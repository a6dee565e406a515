#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/core/Vector2Int.h"

namespace sq {

class InputState;

struct WindowOptions {
    std::string title = "Serpent Quest";
    int width = 1280, height = 720;  // pixels
    bool offscreen = false;  // no display: SDL's offscreen driver (pictures only)
    bool fullscreen = false;
    bool vsync = true;
    bool handheld = false;  // the mouse acts as one finger
};

// The game's window and its GL context (SDL2 inside): GL 3.3 core where the
// driver has it, else GLES 3.0. Its event pump turns keys, mouse, fingers,
// game controllers and focus changes into the input model.
class Window {
public:
    // Null, with the reason in `why`, when no window or context can be made.
    static std::unique_ptr<Window> Open(const WindowOptions& options, std::string* why);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Hands this frame's events to `input`; false once the player closed the window.
    // Pointer positions go in screen pixels (PointerSpace): the game's drawing
    // resolution, which SetScreenSize gives (a half-resolution setting draws
    // fewer pixels than the window has); until then, the drawable's pixels.
    bool PumpEvents(InputState& input);
    void SetScreenSize(int width, int height) { screen_ = {width, height}; }
    void SwapBuffers();

    // The drawable size in pixels (differs from the window's on high-density screens).
    int width() const;
    int height() const;
    bool fullscreen() const { return fullscreen_; }
    void SetFullscreen(bool on);
    void SetVsync(bool on);
    bool offscreen() const { return options_.offscreen; }
    // "OpenGL 3.3 core" or "OpenGL ES 3.0", the context made.
    const std::string& contextName() const { return contextName_; }

    // Sees every SDL event (as `const SDL_Event*`) before the game does and
    // keeps it from the game by returning true: the development inspector.
    void SetEventFilter(std::function<bool(const void* sdlEvent)> filter) { filter_ = std::move(filter); }
    // The SDL window and GL context, for tools drawing into them.
    void* nativeWindow() const;
    void* nativeContext() const;

private:
    Window() = default;
    void OpenController(int joystickIndex);
    void CloseControllers();

    struct Sdl;
    std::unique_ptr<Sdl> sdl_;
    std::function<bool(const void*)> filter_;
    WindowOptions options_;
    std::string contextName_;
    bool fullscreen_ = false;
    bool fingerDown_ = false;  // handheld: the mouse's finger is on the glass
    Vector2Int screen_;        // the game's drawing resolution; 0 until set
};

}  // namespace sq
