/*
 * Wraps SDL for the game: makes a window with a GL context, then turns SDL's event queue into
 * calls on the input model. Window::Open must succeed first, since nearly everything else uses the
 * SDL handles it stores in the Sdl record. PumpEvents then drains the queue, offering each event
 * to the filter before translating it. Keys go through FromScancode, the mouse through ToInput and
 * sticks through Stick, so game code meets no SDL types. The destructor releases the handles in
 * reverse order of their making.
 */
#include "platform/window/Window.h"

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/core/Debug.h"
#include "platform/input/Input.h"
#include "platform/input/PointerSpace.h"

namespace sq {

// The SDL handles live in this record so that the header needs no SDL include. The context is made
// from the window and has to be deleted before it.
struct Window::Sdl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    // Open handles owned by the window. OpenController keeps nulls and repeats out, so the removal
    // code can match a pad by its pointer.
    std::vector<SDL_GameController*> controllers;
    // Whether the right trigger last counted as pressed. One flag serves all pads, and it turns a
    // stream of axis values into single press and release edges.
    bool triggerDown = false;
};

namespace {

// Translates by physical key position, not by the letter printed on it. The three ranges work by
// offset, so KeyCode has to keep its letters, Alpha1 to Alpha9 and F1 to F12 in unbroken runs:
// SDL_SCANCODE_C is two past A and becomes KeyCode::A + 2.
KeyCode FromScancode(SDL_Scancode s)
{
    if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (s - SDL_SCANCODE_A));
    if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha1) + (s - SDL_SCANCODE_1));
    if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (s - SDL_SCANCODE_F1));
    switch (s) {
    // SDL numbers 0 after 9, not before 1, so it falls outside the digit range above and needs its
    // own case.
    case SDL_SCANCODE_0: return KeyCode::Alpha0;
    case SDL_SCANCODE_ESCAPE: return KeyCode::Escape;
    case SDL_SCANCODE_RETURN: return KeyCode::Return;
    case SDL_SCANCODE_SPACE: return KeyCode::Space;
    case SDL_SCANCODE_TAB: return KeyCode::Tab;
    case SDL_SCANCODE_BACKSPACE: return KeyCode::Backspace;
    case SDL_SCANCODE_LSHIFT: return KeyCode::LeftShift;
    case SDL_SCANCODE_RSHIFT: return KeyCode::RightShift;
    case SDL_SCANCODE_LCTRL: return KeyCode::LeftControl;
    case SDL_SCANCODE_RCTRL: return KeyCode::RightControl;
    case SDL_SCANCODE_LALT: return KeyCode::LeftAlt;
    case SDL_SCANCODE_RALT: return KeyCode::RightAlt;
    case SDL_SCANCODE_UP: return KeyCode::UpArrow;
    case SDL_SCANCODE_DOWN: return KeyCode::DownArrow;
    case SDL_SCANCODE_LEFT: return KeyCode::LeftArrow;
    case SDL_SCANCODE_RIGHT: return KeyCode::RightArrow;
    default: return KeyCode::None;
    }
}

// A stick's value past the dead zone, rescaled to 0..1 beyond it.
float Stick(Sint16 raw)
{
    // Half deflection, 16384, gives about 0.5 and returns (0.5 - 0.18) / 0.82, about 0.39.
    // Subtracting the dead zone makes the result start from 0 at its edge instead of jumping to
    // 0.18. The size is worked out without sign, and copysign puts the direction back.
    const float v = static_cast<float>(raw) / 32767.0f;
    constexpr float kDead = 0.18f;
    if (std::fabs(v) < kDead) return 0;
    return std::copysign((std::fabs(v) - kDead) / (1 - kDead), v);
}

// The mouse in the input model's space: pixels from the bottom left.
// A window point (top-left origin, window coordinates as events give them)
// in screen pixels: the drawing resolution when the game has given it, else
// the drawable's pixels.
Vector2 ToInput(SDL_Window* w, Vector2Int screen, float x, float y)
{
    // Window size and drawable size differ on high-density screens, so both are read: events count
    // in the first, the fallback target is in the second. They are asked for on each call, which
    // keeps the mapping right after a resize.
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(w, &ww, &wh);
    SDL_GL_GetDrawableSize(w, &dw, &dh);
    const Vector2Int target = screen.x > 0 && screen.y > 0 ? screen : Vector2Int{dw, dh};
    return PointerSpace::FromWindow({x, y}, {ww, wh}, target);
}

}  // namespace

std::unique_ptr<Window> Window::Open(const WindowOptions& options, std::string* why)
{
    // SDL picks its video driver while the video subsystem starts, so this hint has to come before
    // SDL_InitSubSystem.
    if (options.offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    // Touches and the mouse are routed separately (the handheld option joins them).
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
        if (why) *why = std::string("no video: ") + SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<Window> w(new Window());
    w->sdl_ = std::make_unique<Sdl>();
    w->options_ = options;
    // With high DPI allowed, the drawable may hold more pixels than the window's nominal size;
    // options.width and options.height are then not the pixel count, which width() and height()
    // report.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (!options.offscreen) flags |= SDL_WINDOW_RESIZABLE;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // Desktop GL 3.3 core first, then GLES 3.0: the shaders serve both.
    struct Attempt {
        int profile, major, minor;
        const char* name;
    };
    const Attempt attempts[] = {{SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, "OpenGL 3.3 core"},
                                {SDL_GL_CONTEXT_PROFILE_ES, 3, 0, "OpenGL ES 3.0"}};
    // Gathers the message of each failed attempt, because SDL_GetError holds only the latest one.
    std::string errors;
    for (const Attempt& a : attempts) {
        // Clears what the previous attempt asked for, so the ES attempt does not inherit the
        // desktop settings.
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, a.profile);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, a.major);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, a.minor);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        // The GL attributes take effect when the window is created, so each attempt needs a window
        // of its own; one whose context fails is destroyed below before the next try.
        w->sdl_->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                           options.width, options.height, flags);
        if (!w->sdl_->window) {
            errors += std::string(a.name) + ": " + SDL_GetError() + "; ";
            continue;
        }
        w->sdl_->context = SDL_GL_CreateContext(w->sdl_->window);
        if (w->sdl_->context) {
            w->contextName_ = a.name;
            break;
        }
        errors += std::string(a.name) + ": " + SDL_GetError() + "; ";
        SDL_DestroyWindow(w->sdl_->window);
        w->sdl_->window = nullptr;
    }
    // Reached without a context only when both attempts failed, and by then no window is left
    // either. The subsystems are given back here because the destructor will not do it.
    if (!w->sdl_->context) {
        if (why) *why = "no GL context (" + errors + ")";
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
        // An empty sdl_ makes the destructor return at once; otherwise it would quit the
        // subsystems a second time.
        w->sdl_.reset();
        return nullptr;
    }
    // The swap interval belongs to the current context, so this has to precede SetVsync.
    SDL_GL_MakeCurrent(w->sdl_->window, w->sdl_->context);
    w->SetVsync(options.vsync);
    w->fullscreen_ = options.fullscreen;
    // Picks up pads plugged in before the start. SDL may announce the same pads again through the
    // event queue, and OpenController then leaves the list as it is.
    for (int i = 0; i < SDL_NumJoysticks(); ++i) w->OpenController(i);
    return w;
}

// Handles go in dependency order: pads and context first, then the window the context draws into,
// and the subsystems last. A Window whose Open failed has no sdl_ and nothing left to release.
Window::~Window()
{
    if (!sdl_) return;
    CloseControllers();
    if (sdl_->context) SDL_GL_DeleteContext(sdl_->context);
    if (sdl_->window) SDL_DestroyWindow(sdl_->window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
}

// Takes a device index, as the startup loop and the added event supply it; the removed event
// carries an instance id instead. Joysticks without a known controller mapping are skipped.
void Window::OpenController(int index)
{
    if (!SDL_IsGameController(index)) return;
    SDL_GameController* c = SDL_GameControllerOpen(index);
    if (!c) return;
    // SDL returns the same handle for a pad that is already open, so comparing pointers is enough
    // to find a repeat.
    for (SDL_GameController* open : sdl_->controllers)
        if (open == c) return;
    sdl_->controllers.push_back(c);
    Debug::Log(std::string("Game controller connected: ") + (SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "?"));
}

void Window::CloseControllers()
{
    for (SDL_GameController* c : sdl_->controllers) SDL_GameControllerClose(c);
    sdl_->controllers.clear();
}

// Asks SDL each time instead of caching, so the answer follows resizes and full-screen switches.
int Window::width() const
{
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(sdl_->window, &w, &h);
    return w;
}

int Window::height() const
{
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(sdl_->window, &w, &h);
    return h;
}

// Uses the desktop's own resolution, so no display mode change takes place. fullscreen_ changes
// only if SDL agrees, which keeps the F11 toggle in step with the real state.
void Window::SetFullscreen(bool on)
{
    if (options_.offscreen) return;
    if (SDL_SetWindowFullscreen(sdl_->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) fullscreen_ = on;
}

void Window::SetVsync(bool on)
{
    // Adaptive sync where the driver has it, else plain sync; off on request.
    if (on) {
        // An interval of -1 lets a late frame swap at once instead of waiting for the next
        // refresh; SDL returns nonzero where that is not supported.
        if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    } else {
        SDL_GL_SetSwapInterval(0);
    }
}

void Window::SwapBuffers()
{
    SDL_GL_SwapWindow(sdl_->window);
}

void* Window::nativeWindow() const
{
    return sdl_ ? sdl_->window : nullptr;
}

void* Window::nativeContext() const
{
    return sdl_ ? sdl_->context : nullptr;
}

// Runs until the queue is empty. A quit event only clears the result, so events queued behind it
// are still delivered.
bool Window::PumpEvents(InputState& input)
{
    bool open = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // The filter comes first and can swallow anything, the quit event and the full-screen keys
        // included.
        if (filter_ && filter_(&e)) continue;
        switch (e.type) {
        case SDL_QUIT:
            open = false;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) input.FeedFocus(true);
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) input.FeedFocus(false);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool down = e.type == SDL_KEYDOWN;
            const SDL_Scancode sc = e.key.keysym.scancode;
            // F11 and Alt+Enter switch full screen; the game never sees them.
            if (down && !e.key.repeat &&
                (sc == SDL_SCANCODE_F11 || (sc == SDL_SCANCODE_RETURN && (e.key.keysym.mod & KMOD_ALT)))) {
                SetFullscreen(!fullscreen_);
                break;
            }
            // A held key counts as one press. Repeats of a held F11 also end here, so it switches
            // the mode once.
            if (e.key.repeat) break;
            const KeyCode k = FromScancode(sc);
            if (k != KeyCode::None) input.FeedKey(k, down);
            break;
        }
        case SDL_MOUSEMOTION: {
            const Vector2 p = ToInput(sdl_->window, screen_, static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            // In handheld mode, motion with the button up is dropped, as a finger off the glass
            // has no position.
            if (options_.handheld) {
                if (fingerDown_) input.FeedTouch(0, TouchPhase::Moved, p);
            } else {
                input.FeedMousePosition(p);
                // SDL counts y downwards and the input model upwards, so moving up by 5 arrives as
                // -5 and is fed as +5. The delta stays in window units; only the position is
                // scaled.
                input.FeedMouseDelta({static_cast<float>(e.motion.xrel), static_cast<float>(-e.motion.yrel)});
            }
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            const Vector2 p = ToInput(sdl_->window, screen_, static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            if (options_.handheld) {
                // Only the left button stands for the finger; its press and release drive
                // fingerDown_, which the motion case reads.
                if (e.button.button != SDL_BUTTON_LEFT) break;
                fingerDown_ = down;
                input.FeedTouch(0, down ? TouchPhase::Began : TouchPhase::Ended, p);
                break;
            }
            // The input model numbers left 0, right 1 and middle 2. Other buttons get -1: they
            // still update the position but feed no press.
            const int button = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1
                               : e.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
            // Position goes in before the button, so the click belongs to the point where it
            // happened.
            input.FeedMousePosition(p);
            if (button >= 0) input.FeedMouseButton(button, down);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        // The id fed below is the low 16 bits plus 1, which leaves 0 to the handheld mouse finger:
        // an SDL id of 5 becomes 6.
        case SDL_FINGERUP: {
            // Fingers come normalised 0..1 from the top left.
            const Vector2Int to = screen_.x > 0 && screen_.y > 0 ? screen_ : Vector2Int{width(), height()};
            // On a 1920 by 1080 screen, a touch at (0.25, 0.25) becomes (480, 810), since y is
            // flipped to count from the bottom.
            const Vector2 p{e.tfinger.x * static_cast<float>(to.x), (1 - e.tfinger.y) * static_cast<float>(to.y)};
            const TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                                     : e.type == SDL_FINGERUP ? TouchPhase::Ended : TouchPhase::Moved;
            // Finger ids are large numbers; the game wants small, stable ones.
            input.FeedTouch(static_cast<int>(e.tfinger.fingerId & 0xFFFF) + 1, phase, p);
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            OpenController(e.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED: {
            // The event names an instance id, which is looked up to get the handle. An unknown id
            // gives null, which matches nothing in the list.
            SDL_GameController* c = SDL_GameControllerFromInstanceID(e.cdevice.which);
            for (size_t i = 0; i < sdl_->controllers.size(); ++i) {
                if (sdl_->controllers[i] == c) {
                    SDL_GameControllerClose(c);
                    sdl_->controllers.erase(sdl_->controllers.begin() + static_cast<long>(i));
                    // A stick let go with its pad: the axes return to the keyboard.
                    input.FeedAxis("Horizontal", 0, false);
                    input.FeedAxis("Vertical", 0, false);
                    input.FeedAxis("Mouse X", 0, false);
                    input.FeedAxis("Mouse Y", 0, false);
                    break;
                }
            }
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
            // Pad buttons are fed as the mouse buttons and keys they stand in for, so the game
            // needs no separate pad handling.
            switch (e.cbutton.button) {
            case SDL_CONTROLLER_BUTTON_A:  // bite
                input.FeedMouseButton(0, down);
                break;
            case SDL_CONTROLLER_BUTTON_X:  // fireball or ice fall
            case SDL_CONTROLLER_BUTTON_Y:
                input.FeedMouseButton(1, down);
                break;
            case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:  // sprint on or off
            case SDL_CONTROLLER_BUTTON_LEFTSTICK:
                input.FeedKey(KeyCode::LeftShift, down);
                break;
            case SDL_CONTROLLER_BUTTON_START:  // pause, back
            case SDL_CONTROLLER_BUTTON_BACK:
            case SDL_CONTROLLER_BUTTON_B:
                input.FeedKey(KeyCode::Escape, down);
                break;
            default:
                break;
            }
            break;
        }
        case SDL_CONTROLLERAXISMOTION: {
            const float v = Stick(e.caxis.value);
            // The last argument is false inside the dead zone, where Stick returns exactly 0, so a
            // resting stick lays no claim to the axis.
            auto feed = [&](const char* axis, float value) { input.FeedAxis(axis, value, value != 0); };
            switch (e.caxis.axis) {
            case SDL_CONTROLLER_AXIS_LEFTX: feed("Horizontal", v); break;
            // SDL's stick y grows downwards, hence the minus: pushing up gives a positive
            // Vertical.
            case SDL_CONTROLLER_AXIS_LEFTY: feed("Vertical", -v); break;
            // The right stick turns the camera as a mouse would, a little faster.
            case SDL_CONTROLLER_AXIS_RIGHTX: feed("Mouse X", v * 2.5f); break;
            case SDL_CONTROLLER_AXIS_RIGHTY: feed("Mouse Y", -v * 1.5f); break;
            case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: {
                // The trigger runs from 0 to 32767, so it counts as pressed from just under half
                // way. Values 15000, 17000, 30000 feed one press, at 17000.
                const bool pressed = e.caxis.value > 16000;
                if (pressed != sdl_->triggerDown) input.FeedMouseButton(0, pressed);
                sdl_->triggerDown = pressed;
                break;
            }
            default: break;
            }
            break;
        }
        default:
            break;
        }
    }
    return open;
}

}  // namespace sq
