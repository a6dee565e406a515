#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/Vector2.h"
#include "platform/input/InputTap.h"

namespace sq {

enum class KeyCode : uint16_t {
    None = 0,
    Escape,
    Return,
    Space,
    Tab,
    Backspace,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    LeftAlt,
    RightAlt,
    UpArrow,
    DownArrow,
    LeftArrow,
    RightArrow,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Count
};

// A key by its name ("Escape", "LeftShift", "W", "UpArrow", "Alpha1");
// KeyCode::None for an unknown name.
KeyCode KeyCodeFromName(std::string_view name);
std::string_view KeyCodeName(KeyCode key);

enum class TouchPhase : uint8_t { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;       // pixels, origin at the bottom left
    Vector2 deltaPosition;  // movement since the last frame
    TouchPhase phase = TouchPhase::Began;
};

enum class DeviceType : uint8_t { Desktop, Handheld };

// The input of one frame, filled by a source (window backend, console, test)
// through the Feed functions and read by game code through `Input`.
// Positions (mouse, touches) are in screen pixels, the space the canvases
// are laid out in; a window backend converts its window's coordinates with
// PointerSpace first.
class InputState {
public:
    // Source side: events between frames.
    void FeedKey(KeyCode key, bool down);
    void FeedMouseButton(int button, bool down);
    void FeedMousePosition(Vector2 position);
    void FeedMouseDelta(Vector2 delta);
    // An axis value held until changed (console `axis NAME VALUE`); overrides
    // the keyboard's value for that axis while set.
    void FeedAxis(std::string_view name, float value, bool set = true);
    // A touch event. A finger that lifts and touches again (or taps) between
    // two frames reads in that frame as two touches of its id, in order.
    void FeedTouch(int fingerId, TouchPhase phase, Vector2 position);
    // The window's focus.
    void FeedFocus(bool focused);
    // A system overlay (a full-screen ad) covers the app: as on a phone, the
    // app loses focus while it shows although the window keeps its own.
    void FeedOverlay(bool covered);
    void SetDeviceType(DeviceType type) { deviceType_ = type; }
    // An observer of everything fed here and of each frame's start (the input
    // recorder); null for none. Not owned.
    void SetTap(InputTap* tap) { tap_ = tap; }
    InputTap* tap() const { return tap_; }

    // Engine side.
    void BeginFrame(float unscaledDeltaTime);  // events become this frame's state
    void EndFrame();                           // per-frame flags cleared

    bool GetKey(KeyCode k) const { return held_[Index(k)]; }
    bool GetKeyDown(KeyCode k) const { return down_[Index(k)]; }
    bool GetKeyUp(KeyCode k) const { return up_[Index(k)]; }
    bool GetMouseButton(int b) const { return b >= 0 && b < 3 && mouseHeld_[b]; }
    bool GetMouseButtonDown(int b) const { return b >= 0 && b < 3 && mouseDown_[b]; }
    bool GetMouseButtonUp(int b) const { return b >= 0 && b < 3 && mouseUp_[b]; }
    Vector2 mousePosition() const { return mousePosition_; }
    float GetAxis(std::string_view name) const;
    float GetAxisRaw(std::string_view name) const;
    int touchCount() const { return static_cast<int>(touches_.size()); }
    const Touch& GetTouch(int i) const { return touches_.at(static_cast<size_t>(i)); }
    const std::vector<Touch>& touches() const { return touches_; }
    DeviceType deviceType() const { return deviceType_; }
    // The app's focus: the window's, and no overlay over the app.
    bool focused() const { return focused_; }
    // Focus changes of this frame, for OnApplicationFocus.
    bool focusChanged() const { return focusChanged_; }
    bool windowFocused() const { return windowFocused_; }
    // What the next BeginFrame applies: services act on a focus change in
    // the very frame the game hears of it.
    bool pendingFocus() const { return pendingFocus_ && !pendingOverlay_; }
    bool pendingWindowFocus() const { return pendingFocus_; }

private:
    static size_t Index(KeyCode k) { return static_cast<size_t>(k); }
    float Digital(KeyCode neg1, KeyCode neg2, KeyCode pos1, KeyCode pos2) const;

    static constexpr size_t kKeys = static_cast<size_t>(KeyCode::Count);
    std::array<bool, kKeys> held_{}, down_{}, up_{};
    std::array<bool, kKeys> pendingHeld_{}, pendingDown_{}, pendingUp_{};
    std::array<bool, 3> mouseHeld_{}, mouseDown_{}, mouseUp_{};
    std::array<bool, 3> pendingMouseHeld_{}, pendingMouseDown_{}, pendingMouseUp_{};
    Vector2 mousePosition_{}, mouseDelta_{}, pendingMouseDelta_{};
    bool mouseDeltaSet_ = false;
    // Smoothed "Horizontal"/"Vertical", rising and falling at 3 units per second.
    float horizontal_ = 0, vertical_ = 0;
    struct AxisOverride {
        bool set = false;
        float value = 0;
    };
    AxisOverride horizontalOverride_, verticalOverride_, mouseXOverride_, mouseYOverride_;
    std::vector<Touch> touches_, pendingTouches_;
    DeviceType deviceType_ = DeviceType::Desktop;
    bool focused_ = true, pendingFocus_ = true, focusChanged_ = false;
    bool windowFocused_ = true, pendingOverlay_ = false;
    InputTap* tap_ = nullptr;
};

// What game code reads: the engine's input state of this frame.
class Input {
public:
    static bool GetKey(KeyCode k);
    static bool GetKeyDown(KeyCode k);
    static bool GetKeyUp(KeyCode k);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static Vector2 mousePosition();
    // "Horizontal", "Vertical" (keyboard, smoothed), "Mouse X", "Mouse Y" (mouse delta).
    static float GetAxis(std::string_view name);
    static float GetAxisRaw(std::string_view name);
    // "Mouse X" and "Mouse Y" read the travel of this frame, not a position
    // of a stick: whoever turns by them must not scale them by the frame time.
    static bool IsDeltaAxis(std::string_view name);
    static int touchCount();
    static Touch GetTouch(int index);
    static DeviceType deviceType();
    static InputState& state();
};

}  // namespace sq
