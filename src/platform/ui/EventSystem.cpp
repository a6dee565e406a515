#include "platform/ui/EventSystem.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/services/AdNetwork.h"
#include "platform/services/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/MinimapMarker.h"
#include "platform/ui/PointerHandlers.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScreenLayout.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"

namespace sq {

namespace {

template <class H>
bool Handles(const GameObject* go)
{
    if (!go) return false;
    for (const auto& c : go->components()) {
        if (c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) return true;
    }
    return false;
}

// Calls every enabled handler of that kind on the object. A handler may add,
// disable or destroy components (even its own object): the list is a copy
// and each entry is looked at again before it is called.
template <class H, class F>
bool Execute(GameObject* go, F&& fn)
{
    if (!go) return false;
    std::vector<Ref<Component>> list;
    list.reserve(go->components().size());
    for (const auto& c : go->components())
        list.emplace_back(c.get());
    bool any = false;
    for (const Ref<Component>& ref : list) {
        Component* c = ref.get();
        if (!c || !c->isActiveAndEnabled()) continue;
        if (auto* h = dynamic_cast<H*>(c)) {
            fn(*h);
            any = true;
        }
    }
    return any;
}

// The object itself or its nearest parent that handles the event.
template <class H>
GameObject* HandlerOf(GameObject* go)
{
    for (GameObject* g = go; g;
         g = g->transform().parent() ? &g->transform().parent()->gameObject() : nullptr) {
        if (Handles<H>(g)) return g;
    }
    return nullptr;
}

template <class H, class F>
GameObject* ExecuteHierarchy(GameObject* start, F&& fn)
{
    GameObject* handler = HandlerOf<H>(start);
    if (handler) Execute<H>(handler, std::forward<F>(fn));
    return handler;
}

// Draw order within equal sort orders: scene, root, then sibling indices
// down the hierarchy. A child's path extends its parent's, so it sorts after
// (on top of) it, and later siblings after earlier ones.
std::vector<int> DrawPath(const GameObject& go)
{
    std::vector<int> path;
    const Transform* t = &go.transform();
    for (; t->parent(); t = t->parent())
        path.push_back(t->GetSiblingIndex());
    const GameObject& root = t->gameObject();
    const auto& roots = root.scene().rootObjects();
    path.push_back(static_cast<int>(std::find(roots.begin(), roots.end(), &root) - roots.begin()));
    const auto scenes = Engine::current().loadedScenes();
    path.push_back(static_cast<int>(std::find(scenes.begin(), scenes.end(), &root.scene()) - scenes.begin()));
    std::reverse(path.begin(), path.end());
    return path;
}

bool Fail(std::string* why, std::string text)
{
    if (why) *why = std::move(text);
    return false;
}

}  // namespace

EventSystem& EventSystem::current()
{
    return Engine::current().SubsystemOf<EventSystem>(SubsystemSlot::UserInterface);
}

EventSystem* EventSystem::currentOrNull()
{
    Engine* e = Engine::currentOrNull();
    return e ? static_cast<EventSystem*>(e->subsystem(SubsystemSlot::UserInterface)) : nullptr;
}

// ---------------------------------------------------------------------------
// Registration

void EventSystem::Register(Graphic& g)
{
    if (std::find(graphics_.begin(), graphics_.end(), &g) == graphics_.end()) graphics_.push_back(&g);
}

void EventSystem::Unregister(Graphic& g)
{
    std::erase(graphics_, &g);
}

void EventSystem::RegisterMarker(MinimapMarker& m)
{
    if (std::find(markers_.begin(), markers_.end(), &m) == markers_.end()) markers_.push_back(&m);
}

void EventSystem::UnregisterMarker(MinimapMarker& m)
{
    std::erase(markers_, &m);
}

// ---------------------------------------------------------------------------
// Raycasts

std::vector<Graphic*> EventSystem::RaycastAll(Vector2 screenPosition) const
{
    struct Hit {
        Graphic* graphic;
        int32_t order;
        std::vector<int> path;
    };
    std::vector<Hit> hits;
    ScreenLayout layout;
    for (Graphic* g : graphics_) {
        if (!g->raycastTarget || !g->isActiveAndEnabled()) continue;
        const Transform& t = g->transform();
        if (!layout.UnderCanvas(t) || !layout.ScreenRectOf(t).Contains(screenPosition)) continue;
        if (!layout.CanvasesEnabled(t)) continue;
        hits.push_back({g, g->canvas()->effectiveSortingOrder(), DrawPath(g->gameObject())});
    }
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
        if (a.order != b.order) return a.order > b.order;
        return a.path > b.path;
    });
    std::vector<Graphic*> out;
    out.reserve(hits.size());
    for (const Hit& h : hits)
        out.push_back(h.graphic);
    return out;
}

GameObject* EventSystem::ObjectAt(Vector2 screenPosition) const
{
    const auto hits = RaycastAll(screenPosition);
    return hits.empty() ? nullptr : &hits.front()->gameObject();
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const
{
    for (const Pointer& p : pointers_) {
        if (p.id == pointerId) return static_cast<bool>(p.data.pointerEnter);
    }
    return false;
}

// ---------------------------------------------------------------------------
// Selection

GameObject* EventSystem::currentSelectedGameObject() const
{
    return selected_.get();
}

void EventSystem::SetSelectedGameObject(GameObject* go)
{
    if (selected_.get() == go) return;
    GameObject* old = selected_.get();
    selected_ = go;
    Execute<IDeselectHandler>(old, [](IDeselectHandler& h) { h.OnDeselect(); });
    Execute<ISelectHandler>(go, [](ISelectHandler& h) { h.OnSelect(); });
}

// ---------------------------------------------------------------------------
// Routing

EventSystem::Pointer& EventSystem::PointerFor(int id)
{
    for (Pointer& p : pointers_) {
        if (p.id == id) return p;
    }
    Pointer& p = pointers_.emplace_back();
    p.id = id;
    p.data.pointerId = id;
    return p;
}

void EventSystem::RouteInput()
{
    InputState& in = Engine::current().input();

    // The mouse counts once it has done something: a headless run that never
    // touches it has no pointer resting at the corner of the screen.
    const Vector2 mouse = in.mousePosition();
    const bool down = in.GetMouseButtonDown(0), up = in.GetMouseButtonUp(0);
    if (down || up || in.GetMouseButton(0) || mouse != Vector2{}) mouseSeen_ = true;

    if (Screen::overlayShown()) {
        // Nothing under the overlay hears a pointer; what was pressed lets go.
        for (Pointer& p : pointers_)
            Cancel(p);
        // A press is the overlay's own: on its close button it closes the ad.
        if (down) AdNetwork::HandleOverlayPointer(mouse);
        for (const Touch& t : in.touches())
            if (t.phase == TouchPhase::Began) AdNetwork::HandleOverlayPointer(t.position);
    } else {
        // A banner lies over the game: a press on it opens its page and
        // reaches no control under it.
        if (mouseSeen_) {
            const bool onBanner = down && AdNetwork::HandleBannerPointer(mouse);
            Step(PointerFor(PointerEventData::kMousePointer),
                 {.position = mouse, .down = down && !onBanner, .up = up, .hoverWhileUp = true});
        }
        // A finger that lifted and touched again between two frames comes as
        // two touches of one id, the end first: two steps, never one press.
        for (const Touch& t : in.touches()) {
            Pointer& p = PointerFor(t.fingerId);
            switch (t.phase) {
                case TouchPhase::Began:
                    // A finger id that begins again lets go of its old press first.
                    if (p.pressed) Cancel(p);
                    Step(p, {.position = t.position, .down = !AdNetwork::HandleBannerPointer(t.position)});
                    break;
                case TouchPhase::Moved:
                case TouchPhase::Stationary:
                    Step(p, {.position = t.position});
                    break;
                case TouchPhase::Ended:
                case TouchPhase::Canceled:
                    Step(p, {.position = t.position, .up = true, .cancelled = t.phase == TouchPhase::Canceled});
                    break;
            }
        }
    }
    // Fingers that are gone leave nothing behind.
    std::erase_if(pointers_, [](const Pointer& p) { return p.id >= 0 && !p.pressed; });
}

void EventSystem::Step(Pointer& p, const PointerStep& step)
{
    PointerEventData& d = p.data;
    d.pointerId = p.id;
    d.delta = p.seen ? step.position - d.position : Vector2{};
    d.position = step.position;
    p.seen = true;
    ForgetGoneTargets(p);
    GameObject* hit = ObjectAt(step.position);
    if (step.hoverWhileUp || p.pressed || step.down) UpdateHover(p, hit);
    if (step.down) Press(p, hit);
    if (p.pressed) Drag(p);
    if (step.up) {
        // A lift without its press (pressed before a scene load or under an
        // overlay) is nothing: Release ignores a pointer that is not pressed.
        Release(p, hit, step.cancelled);
        if (!step.hoverWhileUp) UpdateHover(p, nullptr);
    }
}

void EventSystem::Cancel(Pointer& p)
{
    ForgetGoneTargets(p);
    Release(p, nullptr, true);
    if (!p.hovered.empty()) UpdateHover(p, nullptr);
}

void EventSystem::ForgetGoneTargets(Pointer& p)
{
    if (!p.pressed) return;
    PointerEventData& d = p.data;
    // A control hidden or switched off mid-press cannot hear its up; it lets
    // go of the pointer itself (OnDisable), and this pointer drives it no more.
    GameObject* press = d.pointerPress.get();
    if (press && !Handles<IPointerDownHandler>(press) && !Handles<IPointerUpHandler>(press) &&
        !Handles<IPointerClickHandler>(press)) {
        d.pointerPress = nullptr;
        d.rawPointerPress = nullptr;
        d.eligibleForClick = false;
    }
    if (GameObject* drag = d.pointerDrag.get(); drag && !Handles<IDragHandler>(drag)) {
        d.pointerDrag = nullptr;
        d.dragging = false;
    }
}

void EventSystem::UpdateHover(Pointer& p, GameObject* hit)
{
    std::vector<GameObject*> chain;
    for (GameObject* g = hit; g;
         g = g->transform().parent() ? &g->transform().parent()->gameObject() : nullptr) {
        chain.push_back(g);
    }
    std::vector<Ref<GameObject>> before = std::move(p.hovered);
    p.hovered.clear();
    for (GameObject* g : chain)
        p.hovered.emplace_back(g);
    p.data.pointerEnter = hit;
    for (const Ref<GameObject>& old : before) {
        GameObject* g = old.get();
        if (g && std::find(chain.begin(), chain.end(), g) == chain.end())
            Execute<IPointerExitHandler>(g, [&](IPointerExitHandler& h) { h.OnPointerExit(p.data); });
    }
    for (GameObject* g : chain) {
        const bool was =
            std::any_of(before.begin(), before.end(), [g](const Ref<GameObject>& r) { return r.get() == g; });
        if (!was)
            Execute<IPointerEnterHandler>(g, [&](IPointerEnterHandler& h) { h.OnPointerEnter(p.data); });
    }
}

void EventSystem::Press(Pointer& p, GameObject* hit)
{
    PointerEventData& d = p.data;
    d.eligibleForClick = true;
    d.delta = {};
    d.dragging = false;
    d.useDragThreshold = true;
    d.pressPosition = d.position;
    d.clickCount = 1;
    // A press anywhere else ends the current selection.
    if (HandlerOf<ISelectHandler>(hit) != selected_.get()) SetSelectedGameObject(nullptr);
    GameObject* pressed =
        ExecuteHierarchy<IPointerDownHandler>(hit, [&](IPointerDownHandler& h) { h.OnPointerDown(d); });
    if (!pressed) pressed = HandlerOf<IPointerClickHandler>(hit);
    d.pointerPress = pressed;
    d.rawPointerPress = hit;
    d.pointerDrag = HandlerOf<IDragHandler>(hit);
    if (GameObject* drag = d.pointerDrag.get())
        Execute<IInitializePotentialDragHandler>(
            drag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(d); });
    p.pressed = true;
}

void EventSystem::Drag(Pointer& p)
{
    PointerEventData& d = p.data;
    GameObject* drag = d.pointerDrag.get();
    if (!drag || d.delta.sqrMagnitude() <= 0) return;
    if (!d.dragging) {
        const float moved = (d.position - d.pressPosition).sqrMagnitude();
        if (d.useDragThreshold && moved < pixelDragThreshold * pixelDragThreshold) return;
        Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(d); });
        d.dragging = true;
    }
    // Dragging something else than what was pressed takes the press away.
    if (d.pointerPress.get() != drag) {
        Execute<IPointerUpHandler>(d.pointerPress.get(), [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
        d.eligibleForClick = false;
        d.pointerPress = nullptr;
        d.rawPointerPress = nullptr;
    }
    Execute<IDragHandler>(d.pointerDrag.get(), [&](IDragHandler& h) { h.OnDrag(d); });
}

void EventSystem::Release(Pointer& p, GameObject* hit, bool cancelled)
{
    if (!p.pressed) return;
    PointerEventData& d = p.data;
    GameObject* press = d.pointerPress.get();
    Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
    // A click is a release over the same handler that took the press.
    if (!cancelled && press && d.eligibleForClick && HandlerOf<IPointerClickHandler>(hit) == press)
        Execute<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
    if (GameObject* drag = d.pointerDrag.get(); drag && d.dragging)
        Execute<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(d); });
    d.dragging = false;
    d.eligibleForClick = false;
    d.pointerPress = nullptr;
    d.rawPointerPress = nullptr;
    d.pointerDrag = nullptr;
    p.pressed = false;
}

void EventSystem::LateFrame(float unscaledDt)
{
    const std::vector<Graphic*> graphics = graphics_;
    for (Graphic* g : graphics) {
        if (std::find(graphics_.begin(), graphics_.end(), g) != graphics_.end()) g->AdvanceFades(unscaledDt);
    }
}

void EventSystem::SceneUnloaded()
{
    // What the pointers pressed or hovered is gone; a press held across the
    // load ends without a click.
    pointers_.clear();
}

// ---------------------------------------------------------------------------
// Console and test entry points

bool EventSystem::Reachable(GameObject& control, std::string* why)
{
    if (!control.activeInHierarchy()) return Fail(why, control.path() + " is inactive");
    if (Screen::overlayShown()) return Fail(why, control.path() + " is covered by an overlay");
    const Vector2 centre = RectTransform::ScreenRectOf(control.transform()).center();
    GameObject* hit = current().ObjectAt(centre);
    if (!hit) return Fail(why, control.path() + " cannot be hit (no shown raycast target at its centre)");
    if (!hit->transform().IsChildOf(control.transform()))
        return Fail(why, control.path() + " is covered by " + hit->path());
    if (auto* s = control.GetComponent<Selectable>(); s && (!s->isActiveAndEnabled() || !s->IsInteractable()))
        return Fail(why, control.path() + " is not interactable");
    return true;
}

bool EventSystem::Click(GameObject& control, std::string* why)
{
    if (!Reachable(control, why)) return false;
    EventSystem& es = current();
    const Vector2 centre = RectTransform::ScreenRectOf(control.transform()).center();
    Pointer& p = es.PointerFor(PointerEventData::kScriptedPointer);
    es.Step(p, {.position = centre, .down = true});
    es.Step(p, {.position = centre, .up = true});
    return true;
}

bool EventSystem::SetToggle(GameObject& control, bool on, std::string* why)
{
    auto* toggle = control.GetComponent<Toggle>();
    if (!toggle) return Fail(why, control.path() + " has no Toggle");
    if (!Reachable(control, why)) return false;
    toggle->setIsOn(on);
    return true;
}

bool EventSystem::SetSlider(GameObject& control, float value, std::string* why)
{
    auto* slider = control.GetComponent<Slider>();
    if (!slider) return Fail(why, control.path() + " has no Slider");
    if (!Reachable(control, why)) return false;
    slider->setValue(value);
    return true;
}

bool EventSystem::SetDropdown(GameObject& control, int index, std::string* why)
{
    auto* dropdown = control.GetComponent<Dropdown>();
    if (!dropdown) return Fail(why, control.path() + " has no Dropdown");
    if (index < 0 || index >= static_cast<int>(dropdown->options.size()))
        return Fail(why, control.path() + " has no option " + std::to_string(index));
    if (!Reachable(control, why)) return false;
    dropdown->setValue(index);
    return true;
}

}  // namespace sq
