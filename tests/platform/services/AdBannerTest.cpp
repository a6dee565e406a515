/*
 * Checks the rectangle that AdBanner::Place works out from an ad size in dp, a position and a
 * screen size in pixels, and then which points that rectangle contains. Coordinates start at the
 * bottom left corner of the screen, so a banner at the top has the larger y.
 */
#include <gtest/gtest.h>

#include "platform/services/AdBanner.h"

namespace sq {
namespace {

TEST(AdBannerTest, BannersSitAtTheirPlaceAtAPhonesDensity)
{
    struct Case {
        const char* what;
        AdSize size;
        AdPosition position;
        int screenWidth, screenHeight;
        float x, y, width, height;
    };
    // Pixels per dp: the screen's shorter side over 360, never under one.
    const Case cases[] = {
        {"720 high: two pixels a dp, centred at the bottom", AdSize::Banner(), AdPosition::Bottom, 1280, 720, 320, 0, 640, 100},
        {"a portrait phone: three a dp, top left", AdSize::MediumRectangle(), AdPosition::TopLeft, 1080, 2340, 0, 1590, 900, 750},
        {"a small window: one a dp, top right", AdSize::Banner(), AdPosition::TopRight, 400, 300, 80, 250, 320, 50},
        {"centred both ways", AdSize::MediumRectangle(), AdPosition::Center, 1280, 720, 340, 110, 600, 500},
        {"narrower than the banner: as wide as the screen", AdSize::Banner(), AdPosition::BottomRight, 200, 800, 0, 0, 200, 50},
    };
    for (const Case& c : cases) {
        const AdBanner b = AdBanner::Place(c.size, c.position, c.screenWidth, c.screenHeight);
        EXPECT_FLOAT_EQ(b.x, c.x) << c.what;
        EXPECT_FLOAT_EQ(b.y, c.y) << c.what;
        EXPECT_FLOAT_EQ(b.width, c.width) << c.what;
        EXPECT_FLOAT_EQ(b.height, c.height) << c.what;
    }
    // This rectangle spans x 320 to 960 and y 0 to 100: the first point is a pixel inside the left
    // edge, the second a pixel outside it, the third a pixel above the top.
    const AdBanner b = AdBanner::Place(AdSize::Banner(), AdPosition::Bottom, 1280, 720);
    EXPECT_TRUE(b.Contains({321, 1}));
    EXPECT_FALSE(b.Contains({319, 1}));
    EXPECT_FALSE(b.Contains({640, 101}));
}

}  // namespace
}  // namespace sq
