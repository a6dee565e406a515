#pragma once

#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "platform/core/Vector2.h"

namespace sq {

class Image;
class MinimapMarker;
class Reflector;

// The minimap on a HUD canvas: a round-up of the markers around a centre
// object, drawn as one image per marker inside this element's rectangle.
// North is up, or the centre's heading when rotating with it. Markers beyond
// the radius sit on the edge, or are hidden.
class Minimap : public Component {
public:
    Ref<Transform> center;   // none: the object tagged "Player"
    float worldRadius = 50;  // metres from the centre to the map's edge
    bool rotateWithCenter = true;
    bool clampToEdge = true;
    Vector2 iconSize{16, 16};  // canvas units

    static void Reflect(Reflector& r);

    void LateUpdate() override;

    // The icon drawn for a marker, or null.
    Image* IconFor(const MinimapMarker& marker) const;
    size_t iconCount() const { return icons_.size(); }

private:
    std::vector<std::pair<Ref<MinimapMarker>, Ref<Image>>> icons_;
};

}  // namespace sq
