/*
 * A marker is registered with the EventSystem on enable and unregistered on disable; the minimap
 * reads its picture and colour afresh each frame, so changing them needs no notification.
 */
#include "platform/ui/MinimapMarker.h"

#include "platform/reflect/TypeInfo.h"
#include "platform/ui/EventSystem.h"

namespace sq {

void MinimapMarker::Reflect(Reflector& r)
{
    r.Field("icon", &MinimapMarker::icon);
    r.Field("alternativeIcon", &MinimapMarker::alternativeIcon);
    r.Field("color", &MinimapMarker::color);
    r.Field("showAlternative", &MinimapMarker::showAlternative);
    r.Operation("Refresh", &MinimapMarker::Refresh);
}

void MinimapMarker::OnEnable()
{
    EventSystem::current().RegisterMarker(*this);
}

void MinimapMarker::OnDisable()
{
    EventSystem::current().UnregisterMarker(*this);
}

void MinimapMarker::Refresh()
{
    // One way: calling it again never switches back.
    if (alternativeIcon) showAlternative = true;
}

Sprite* MinimapMarker::currentIcon() const
{
    // showAlternative can also be set as a field with no alternative picture, so both are tested
    // before falling back to icon.
    if (showAlternative && alternativeIcon) return alternativeIcon.get();
    return icon.get();
}

}  // namespace sq
