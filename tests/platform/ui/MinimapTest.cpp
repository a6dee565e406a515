/*
 * Checks where a minimap draws its marker icons and how a delayed Refresh changes their sprite.
 * Markers are placed around a player turned towards +x, then frames are run past the delay, and at
 * last one marker is destroyed to see its icon go.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/core/Sprite.h"
#include "platform/ui/Minimap.h"
#include "platform/ui/MinimapMarker.h"

namespace sq {
namespace {

TEST_F(UiTest, MinimapPlacesMarkersAroundThePlayerAndRefreshSwitchesTheirPicture)
{
    Sprite alive, dead;
    GameObject& player = GameObject::Create("Snake");
    player.tag = "Player";
    player.transform().setEulerAngles({0, 90, 0});  // facing +x: +x is up on the map
    Minimap& map = Element<Minimap>("Minimap", canvas->transform(), {0, 0}, {200, 200});
    // 50 world units fill the map's half width of 100, so one world unit is 2 map units: the deer,
    // 25 ahead, belongs at y 50.
    map.worldRadius = 50;

    auto marker = [&](const char* name, Vector3 at) -> MinimapMarker& {
        GameObject& go = GameObject::Create(name);
        go.transform().setPosition(at);
        auto& m = go.AddComponent<MinimapMarker>();
        m.icon = &alive;
        return m;
    };
    MinimapMarker& ahead = marker("Deer", {25, 0, 0});
    MinimapMarker& far = marker("Boar", {0, 0, -500});  // far off to the right: on the edge
    ahead.alternativeIcon = &dead;
    ahead.Invoke("Refresh", 0.4f);
    far.Invoke("Refresh", 0.4f);  // no alternative: stays as it is
    Frame();

    ASSERT_EQ(map.iconCount(), 2u);
    auto placed = [&](MinimapMarker& m) {
        return map.IconFor(m)->GetComponent<RectTransform>()->anchoredPosition;
    };
    EXPECT_NEAR(placed(ahead).x, 0, 1e-3f);
    EXPECT_NEAR(placed(ahead).y, 50, 1e-3f);
    EXPECT_NEAR(placed(far).x, 100, 1e-3f);
    EXPECT_NEAR(placed(far).y, 0, 1e-3f);
    EXPECT_EQ(map.IconFor(ahead)->sprite.get(), &alive);

    // 30 frames are 0.5 s, past the 0.4 s delay; the single frame before the first sprite check
    // was not.
    for (int i = 0; i < 30; ++i)
        Frame();
    EXPECT_EQ(map.IconFor(ahead)->sprite.get(), &dead);
    EXPECT_EQ(map.IconFor(far)->sprite.get(), &alive);

    Destroy(far.gameObject());
    Frame();
    Frame();
    EXPECT_EQ(map.iconCount(), 1u);
}

}  // namespace
}  // namespace sq
