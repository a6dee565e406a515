/*
 * Each frame the icon list is first matched to the markers registered with the EventSystem, then
 * each icon is placed by its marker's offset from the centre. An offset goes from world x and z,
 * through a turn by the centre's yaw, to a fraction of worldRadius and from there to canvas units.
 * The matching has to come first, because placing walks the pairs it leaves in icons_.
 */
#include "platform/ui/Minimap.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Mathf.h"
#include "platform/reflect/TypeInfo.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/MinimapMarker.h"
#include "platform/ui/RectTransform.h"

namespace sq {

void Minimap::Reflect(Reflector& r)
{
    r.Field("center", &Minimap::center);
    r.Field("worldRadius", &Minimap::worldRadius);
    r.Field("rotateWithCenter", &Minimap::rotateWithCenter);
    r.Field("clampToEdge", &Minimap::clampToEdge);
    r.Field("iconSize", &Minimap::iconSize);
}

Image* Minimap::IconFor(const MinimapMarker& marker) const
{
    for (const auto& [m, icon] : icons_) {
        if (m.get() == &marker) return icon.get();
    }
    return nullptr;
}

void Minimap::LateUpdate()
{
    const auto& markers = EventSystem::current().markers();
    // Icons of markers that left (disabled, destroyed) go; new ones come.
    std::erase_if(icons_, [&](const auto& entry) {
        MinimapMarker* m = entry.first.get();
        const bool gone = !m || std::find(markers.begin(), markers.end(), m) == markers.end();
        if (gone && entry.second) Destroy(entry.second->gameObject());
        // A pair whose icon was destroyed elsewhere is dropped too, so the loop below makes a new
        // icon for the marker that is still there.
        return gone || !entry.second;
    });
    for (MinimapMarker* m : markers) {
        if (IconFor(*m)) continue;
        GameObject& go = GameObject::Create("Marker " + m->gameObject().name, &transform());
        go.AddComponent<RectTransform>();
        Image& image = go.AddComponent<Image>();
        image.raycastTarget = false;
        icons_.emplace_back(m, &image);
    }

    Canvas* canvas = gameObject().GetComponentInParent<Canvas>();
    // Sits after the matching, so icons still come and go on a hidden canvas and only the placing
    // is skipped.
    if (canvas && !canvas->IsShown()) return;  // nothing is drawn on a hidden HUD
    Transform* c = center.get();
    if (!c) {
        if (GameObject* player = GameObject::FindWithTag("Player")) c = &player->transform();
    }
    const RectTransform* area = GetComponent<RectTransform>();
    const Vector2 half = area ? area->rect().size() * 0.5f : Vector2{50, 50};
    // A zero radius would divide by zero below, and a negative one would mirror the map.
    const float radius = worldRadius > 0 ? worldRadius : 1;
    const float yaw = c && rotateWithCenter ? c->eulerAngles().y * Mathf::Deg2Rad : 0;
    for (const auto& [markerRef, iconRef] : icons_) {
        MinimapMarker* m = markerRef.get();
        Image* icon = iconRef.get();
        if (!m || !icon) continue;
        icon->sprite = m->currentIcon();
        icon->color = m->color;
        Vector2 at;
        if (c) {
            // Height is ignored. With a yaw of 90 degrees and d = (10, 0, 0), the turn gives (0,
            // 10), straight up; a radius of 50 makes that (0, 0.2).
            const Vector3 d = m->transform().position() - c->position();
            // Turning the world by the centre's heading puts its forward up.
            at = {d.x * std::cos(yaw) - d.z * std::sin(yaw), d.x * std::sin(yaw) + d.z * std::cos(yaw)};
            at = at / radius;
        }
        const float reach = at.magnitude();
        const bool outside = reach > 1;
        // For example (3, 4) has reach 5 and becomes (0.6, 0.8). Reach is above 1 here, so the
        // division is never by zero.
        if (outside && clampToEdge) at = at / reach;
        icon->gameObject().SetActive(!outside || clampToEdge);
        auto* rt = icon->GetComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = {0.5f, 0.5f};
        rt->sizeDelta = iconSize;
        // In a rectangle that is not square, the unit circle becomes an ellipse touching all four
        // sides.
        rt->anchoredPosition = {at.x * half.x, at.y * half.y};
    }
}

}  // namespace sq
