#pragma once

#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Subsystem.h"
#include "platform/core/Vector2.h"
#include "platform/ui/PointerEventData.h"

namespace sq {

class GameObject;
class Graphic;
class MinimapMarker;

// The user-interface slot of the frame. After input it routes the mouse's
// left button and every touch to the topmost shown raycast target under
// them (higher canvas sort order first, then draw order: children over their
// parent, later siblings over earlier ones) and on to the nearest object up
// the hierarchy that handles the event: enter, exit, down, up, click, begin
// drag, drag, end drag. It keeps the selected object and, after LateUpdate,
// advances the colour fades of the controls. While a system overlay (a
// full-screen ad) covers the screen, pointers reach nothing: when it
// appears, every pressed pointer gets its up and end-drag, with no click.
// A lift is a click only for a pointer that was pressed on that control (a
// finger held across a scene load or an overlay clicks nothing). A control
// that is disabled or deactivated while pressed loses its pointer.
//
// Pointer positions are in screen pixels (Screen::width x Screen::height,
// the space the canvases are laid out in, origin bottom left): see
// PointerSpace for what a window backend feeds.
class EventSystem final : public Subsystem {
public:
    // The engine's event system, installed on first use.
    static EventSystem& current();
    static EventSystem* currentOrNull();

    // Pixels a pressed pointer must move before a drag begins.
    float pixelDragThreshold = 10;

    void RouteInput() override;
    void LateFrame(float unscaledDt) override;
    void SceneUnloaded() override;

    // Topmost first. Only enabled raycast targets on active objects under shown canvases count.
    std::vector<Graphic*> RaycastAll(Vector2 screenPosition) const;
    // The object of the topmost raycast target there, or null.
    GameObject* ObjectAt(Vector2 screenPosition) const;
    bool IsPointerOverGameObject(int pointerId = PointerEventData::kMousePointer) const;

    GameObject* currentSelectedGameObject() const;
    void SetSelectedGameObject(GameObject* go);

    // Console and test entry points, as a player would use the controls:
    // nothing happens (false, with the reason in `why`) when the control is
    // inactive, covered by something else at its centre, or not interactable.
    // A press and release at the centre of the control's rectangle.
    static bool Click(GameObject& control, std::string* why = nullptr);
    // Set the control's value; its change handlers run only on a change.
    static bool SetToggle(GameObject& control, bool on, std::string* why = nullptr);
    static bool SetSlider(GameObject& control, float value, std::string* why = nullptr);
    static bool SetDropdown(GameObject& control, int index, std::string* why = nullptr);

    // Registration of graphics and minimap markers (by their OnEnable/OnDisable).
    void Register(Graphic& g);
    void Unregister(Graphic& g);
    void RegisterMarker(MinimapMarker& m);
    void UnregisterMarker(MinimapMarker& m);
    const std::vector<MinimapMarker*>& markers() const { return markers_; }
    // The enabled graphics, for the renderer.
    const std::vector<Graphic*>& graphics() const { return graphics_; }

private:
    struct Pointer {
        int id = 0;
        bool pressed = false;
        bool seen = false;  // has a position to measure movement from
        PointerEventData data;
        std::vector<Ref<GameObject>> hovered;  // the objects it is inside, innermost first
    };
    // What one pointer did since the last step.
    struct PointerStep {
        Vector2 position;           // screen pixels
        bool down = false;          // pressed in this step
        bool up = false;            // lifted in this step (after the press, if both)
        bool hoverWhileUp = false;  // hovers without being pressed (a mouse, not a finger)
        bool cancelled = false;     // the lift is no click (the system took the touch)
    };

    Pointer& PointerFor(int id);
    void Step(Pointer& p, const PointerStep& step);
    // Up and end-drag for a pressed pointer, no click; hover ends.
    void Cancel(Pointer& p);
    // A pressed or dragged control that went inactive or disabled gets no more of this pointer.
    void ForgetGoneTargets(Pointer& p);
    void UpdateHover(Pointer& p, GameObject* hit);
    void Press(Pointer& p, GameObject* hit);
    void Drag(Pointer& p);
    void Release(Pointer& p, GameObject* hit, bool cancelled);
    // The control at `control` as the player could reach it, or false with why.
    static bool Reachable(GameObject& control, std::string* why);

    std::vector<Graphic*> graphics_;
    std::vector<MinimapMarker*> markers_;
    std::vector<Pointer> pointers_;
    Ref<GameObject> selected_;
    bool mouseSeen_ = false;
};

}  // namespace sq
