/*
 * Collects input events between frames and turns them into one snapshot that game code reads. The
 * Feed functions write pending keys, buttons, mouse travel, touches and focus; BeginFrame copies
 * these into the fields the getters read, then resets what belongs to a single frame. EndFrame
 * drops the pressed and released flags. The mouse position and the axis overrides skip this step
 * and can be read as soon as they are fed. Input is a static front that forwards to the current
 * engine's InputState.
 */
#include "platform/input/Input.h"

#include <algorithm>
#include <string>

#include "platform/core/Engine.h"

namespace sq {

namespace {
constexpr std::string_view kKeyNames[] = {
    "None",       "Escape",    "Return",     "Space",       "Tab",
    "Backspace",  "LeftShift", "RightShift", "LeftControl", "RightControl",
    "LeftAlt",    "RightAlt",  "UpArrow",    "DownArrow",   "LeftArrow",
    "RightArrow", "A",         "B",          "C",           "D",
    "E",          "F",         "G",          "H",           "I",
    "J",          "K",         "L",          "M",           "N",
    "O",          "P",         "Q",          "R",           "S",
    "T",          "U",         "V",          "W",           "X",
    "Y",          "Z",         "Alpha0",     "Alpha1",      "Alpha2",
    "Alpha3",     "Alpha4",    "Alpha5",     "Alpha6",      "Alpha7",
    "Alpha8",     "Alpha9",    "F1",         "F2",          "F3",
    "F4",         "F5",        "F6",         "F7",          "F8",
    "F9",         "F10",       "F11",        "F12",
};
// The names must stand in enum order, since KeyCodeName indexes by value; this checks the count
// but cannot catch two names swapped.
static_assert(std::size(kKeyNames) == static_cast<size_t>(KeyCode::Count));

// Keyboard axes rise and fall at this many units per second, as players
// of desktop builds are used to.
constexpr float kAxisSensitivity = 3.0f;
// Pixels of mouse movement to one unit of "Mouse X"/"Mouse Y".
constexpr float kMouseAxisScale = 0.1f;

// Moves current toward target by at most step and never past it: with step 0.3 and target 1, 0
// becomes 0.3, 0.6, 0.9, then 1. From 0.6 toward -1 the result is -0.3, not 0.3.
float Toward(float current, float target, float step)
{
    // Reversing direction snaps through zero first, so a tap the other way
    // answers at once.
    if (target != 0 && current != 0 && (target > 0) != (current > 0)) current = 0;
    if (current < target) return std::min(current + step, target);
    return std::max(current - step, target);
}
}  // namespace

KeyCode KeyCodeFromName(std::string_view name)
{
    // Starts at 1 because "None" ends up as KeyCode::None anyway.
    for (size_t i = 1; i < std::size(kKeyNames); ++i) {
        if (kKeyNames[i] == name) return static_cast<KeyCode>(i);
    }
    // Single digits and lower-case letters as people type them.
    if (name.size() == 1) {
        char c = name[0];
        // The offsets rely on A to Z and Alpha0 to Alpha9 being consecutive in the enum: 'c' gives
        // A + 2, '7' gives Alpha0 + 7. Capitals were already matched by the table.
        if (c >= 'a' && c <= 'z') return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (c - 'a'));
        if (c >= '0' && c <= '9') return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (c - '0'));
    }
    if (name == "Enter") return KeyCode::Return;
    return KeyCode::None;
}

std::string_view KeyCodeName(KeyCode key)
{
    size_t i = static_cast<size_t>(key);
    return i < std::size(kKeyNames) ? kKeyNames[i] : "None";
}

namespace {

InputEvent Event(InputEvent::Kind kind, int code, bool on, Vector2 position = {}, float value = 0,
                 std::string_view axis = {}, uint8_t phase = 0)
{
    InputEvent e;
    e.kind = kind;
    e.code = code;
    e.on = on;
    e.position = position;
    e.value = value;
    e.axis = axis;
    e.phase = phase;
    return e;
}

}  // namespace

void InputState::FeedKey(KeyCode key, bool down)
{
    // Told before the range check, so the tap also sees keys that are dropped below.
    if (tap_) tap_->OnInput(Event(InputEvent::Kind::Key, static_cast<int>(key), down));
    size_t i = Index(key);
    if (i == 0 || i >= kKeys) return;
    if (down) {
        // Only a change from up to down counts, so a repeated key-down sets no new flag. A press
        // and release between two frames leave both flags set and held false, so a quick tap is
        // still noticed.
        if (!pendingHeld_[i]) pendingDown_[i] = true;
    } else if (pendingHeld_[i]) {
        pendingUp_[i] = true;
    }
    pendingHeld_[i] = down;
}

void InputState::FeedMouseButton(int b, bool down)
{
    if (tap_) tap_->OnInput(Event(InputEvent::Kind::MouseButton, b, down));
    if (b < 0 || b >= 3) return;
    if (down) {
        if (!pendingMouseHeld_[b]) pendingMouseDown_[b] = true;
    } else if (pendingMouseHeld_[b]) {
        pendingMouseUp_[b] = true;
    }
    pendingMouseHeld_[b] = down;
}

void InputState::FeedMousePosition(Vector2 p)
{
    if (tap_) tap_->OnInput(Event(InputEvent::Kind::MousePosition, 0, false, p));
    // Travel adds up over all events until BeginFrame takes it. FeedMouseDelta adds to the same
    // sum, so feeding one motion through both counts it twice.
    pendingMouseDelta_ = pendingMouseDelta_ + (p - mousePosition_);
    mousePosition_ = p;
}

void InputState::FeedMouseDelta(Vector2 d)
{
    if (tap_) tap_->OnInput(Event(InputEvent::Kind::MouseDelta, 0, false, d));
    pendingMouseDelta_ = pendingMouseDelta_ + d;
}

void InputState::FeedAxis(std::string_view name, float value, bool set)
{
    if (tap_) tap_->OnInput(Event(InputEvent::Kind::Axis, 0, set, {}, value, name));
    AxisOverride* o = nullptr;
    if (name == "Horizontal")
        o = &horizontalOverride_;
    else if (name == "Vertical")
        o = &verticalOverride_;
    else if (name == "Mouse X")
        o = &mouseXOverride_;
    else if (name == "Mouse Y")
        o = &mouseYOverride_;
    if (!o) return;
    o->set = set;
    // The stored value is limited to a million either way; the tap received it unclamped.
    o->value = std::clamp(value, -1e6f, 1e6f);
}

void InputState::FeedTouch(int fingerId, TouchPhase phase, Vector2 position)
{
    if (tap_) tap_->OnInput(Event(InputEvent::Kind::Touch, fingerId, false, position, 0, {}, static_cast<uint8_t>(phase)));
    auto ended = [](TouchPhase p) { return p == TouchPhase::Ended || p == TouchPhase::Canceled; };
    Touch* last = nullptr;
    // The search runs to the end because one finger can have two entries in a frame, and the
    // newest is the one to continue.
    for (auto& t : pendingTouches_) {
        if (t.fingerId == fingerId) last = &t;
    }
    if (!last) {
        // A finger not yet listed is added with whatever phase arrived, even one other than Began.
        pendingTouches_.push_back({fingerId, position, Vector2{0, 0}, phase});
        return;
    }
    if (ended(last->phase)) {
        // The finger lifted and touches again before the frame: the frame
        // sees the end and the new begin as two touches, in that order.
        if (phase == TouchPhase::Began) pendingTouches_.push_back({fingerId, position, Vector2{0, 0}, phase});
        return;
    }
    if (phase == TouchPhase::Began && last->phase != TouchPhase::Began) {
        // A begin without the end of the touch before: that one is cancelled.
        last->phase = TouchPhase::Canceled;
        pendingTouches_.push_back({fingerId, position, Vector2{0, 0}, phase});
        return;
    }
    if (ended(phase) && last->phase == TouchPhase::Began) {
        // A tap between two frames: the begin stays, and the end follows it.
        pendingTouches_.push_back({fingerId, position, position - last->position, phase});
        return;
    }
    // Several moves in one frame add up: from (10, 10) to (13, 10) and then (15, 10) gives a delta
    // of (5, 0).
    last->deltaPosition = last->deltaPosition + (position - last->position);
    last->position = position;
    // A touch that began and moved before the frame still reads as began.
    if (!(last->phase == TouchPhase::Began && phase != TouchPhase::Began)) last->phase = phase;
}

void InputState::FeedFocus(bool focused)
{
    if (tap_) tap_->OnInput(Event(InputEvent::Kind::Focus, 0, focused));
    // Takes effect at the next BeginFrame, where pendingFocus() combines it with the overlay flag.
    pendingFocus_ = focused;
}

void InputState::FeedOverlay(bool covered)
{
    pendingOverlay_ = covered;
}

float InputState::Digital(KeyCode n1, KeyCode n2, KeyCode p1, KeyCode p2) const
{
    // Opposite directions cancel to 0, while two keys for the same side still count once: A with
    // LeftArrow gives -1, not -2.
    float v = 0;
    if (GetKey(p1) || GetKey(p2)) v += 1;
    if (GetKey(n1) || GetKey(n2)) v -= 1;
    return v;
}

void InputState::BeginFrame(float dt)
{
    if (tap_) tap_->OnBeginFrame(dt);
    held_ = pendingHeld_;
    down_ = pendingDown_;
    up_ = pendingUp_;
    // Only the edges start over. The pending held flags stay, since a key remains down until its
    // release is fed.
    pendingDown_ = {};
    pendingUp_ = {};
    mouseHeld_ = pendingMouseHeld_;
    mouseDown_ = pendingMouseDown_;
    mouseUp_ = pendingMouseUp_;
    pendingMouseDown_ = {};
    pendingMouseUp_ = {};
    mouseDelta_ = pendingMouseDelta_;
    pendingMouseDelta_ = {0, 0};

    const float step = kAxisSensitivity * dt;
    // Digital reads held_ through GetKey, so this must follow the copy above or the axes would lag
    // a frame behind the keys.
    horizontal_ =
        Toward(horizontal_, Digital(KeyCode::A, KeyCode::LeftArrow, KeyCode::D, KeyCode::RightArrow), step);
    vertical_ =
        Toward(vertical_, Digital(KeyCode::S, KeyCode::DownArrow, KeyCode::W, KeyCode::UpArrow), step);

    // Touches: last frame's ended ones are gone; the rest become stationary
    // unless this frame moved them.
    touches_.clear();
    // Copied before the erase below, so that game code gets to read the Ended and Canceled entries
    // in this frame.
    for (auto& t : pendingTouches_)
        touches_.push_back(t);
    pendingTouches_.erase(
        std::remove_if(
            pendingTouches_.begin(), pendingTouches_.end(),
            [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; }),
        pendingTouches_.end());
    for (auto& t : pendingTouches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {0, 0};
    }

    const bool focus = pendingFocus();
    // Compared before focused_ is overwritten. Losing the window's focus while an overlay already
    // covers the app is no change here, though windowFocused_ still follows it.
    focusChanged_ = focus != focused_;
    focused_ = focus;
    windowFocused_ = pendingFocus_;
}

// Clears only the edges, so a read between frames reports no press twice. Held keys, mouse travel
// and touches last until the next BeginFrame.
void InputState::EndFrame()
{
    down_ = {};
    up_ = {};
    mouseDown_ = {};
    mouseUp_ = {};
}

// A set override replaces the computed value entirely. Otherwise 20 pixels of mouse travel read as
// 2, and an unknown name reads as 0.
float InputState::GetAxis(std::string_view name) const
{
    if (name == "Horizontal") return horizontalOverride_.set ? horizontalOverride_.value : horizontal_;
    if (name == "Vertical") return verticalOverride_.set ? verticalOverride_.value : vertical_;
    if (name == "Mouse X")
        return mouseXOverride_.set ? mouseXOverride_.value : mouseDelta_.x * kMouseAxisScale;
    if (name == "Mouse Y")
        return mouseYOverride_.set ? mouseYOverride_.value : mouseDelta_.y * kMouseAxisScale;
    return 0;
}

float InputState::GetAxisRaw(std::string_view name) const
{
    if (name == "Horizontal")
        return horizontalOverride_.set
                   ? horizontalOverride_.value
                   : Digital(KeyCode::A, KeyCode::LeftArrow, KeyCode::D, KeyCode::RightArrow);
    if (name == "Vertical")
        return verticalOverride_.set ? verticalOverride_.value
                                     : Digital(KeyCode::S, KeyCode::DownArrow, KeyCode::W, KeyCode::UpArrow);
    // The mouse axes are never smoothed, so both functions agree on them.
    return GetAxis(name);
}

InputState& Input::state()
{
    // Looked up on each call rather than kept, so reads follow whichever engine is current.
    return Engine::current().input();
}
bool Input::GetKey(KeyCode k)
{
    return state().GetKey(k);
}
bool Input::GetKeyDown(KeyCode k)
{
    return state().GetKeyDown(k);
}
bool Input::GetKeyUp(KeyCode k)
{
    return state().GetKeyUp(k);
}
bool Input::GetMouseButton(int b)
{
    return state().GetMouseButton(b);
}
bool Input::GetMouseButtonDown(int b)
{
    return state().GetMouseButtonDown(b);
}
bool Input::GetMouseButtonUp(int b)
{
    return state().GetMouseButtonUp(b);
}
Vector2 Input::mousePosition()
{
    return state().mousePosition();
}
float Input::GetAxis(std::string_view n)
{
    return state().GetAxis(n);
}
float Input::GetAxisRaw(std::string_view n)
{
    return state().GetAxisRaw(n);
}
bool Input::IsDeltaAxis(std::string_view name)
{
    return name == "Mouse X" || name == "Mouse Y";
}

int Input::touchCount()
{
    return state().touchCount();
}
Touch Input::GetTouch(int i)
{
    // Returns a copy, which stays valid after the next BeginFrame refills the list. An index out
    // of range, negative ones included, throws from vector::at.
    return state().GetTouch(i);
}
DeviceType Input::deviceType()
{
    return state().deviceType();
}

}  // namespace sq
