#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "platform/core/Debug.h"
#include "platform/core/Sprite.h"
#include "platform/core/Texture.h"
#include "platform/render/Textures.h"

namespace sq {
namespace {

uint8_t ChannelAt(const Texture& t, int x, int y, int channel)
{
    return t.pixels[(static_cast<size_t>(y) * static_cast<size_t>(t.width) + static_cast<size_t>(x)) * 4 +
                    static_cast<size_t>(channel)];
}
uint8_t AlphaAt(const Texture& t, int x, int y) { return ChannelAt(t, x, y, 3); }
uint8_t GreyAt(const Texture& t, int x, int y) { return ChannelAt(t, x, y, 0); }

TEST(GeneratedPictures, ShapesHaveSolidInsidesAndClearOutsides)
{
    Texture circle, ring, card;
    ASSERT_TRUE(Textures::Generate("UICircle", circle));
    ASSERT_TRUE(Textures::Generate("UIRing", ring));
    ASSERT_TRUE(Textures::Generate("UICard", card));
    EXPECT_EQ(AlphaAt(circle, 64, 64), 255);
    EXPECT_EQ(AlphaAt(circle, 2, 2), 0);  // a corner is outside the circle
    EXPECT_EQ(AlphaAt(ring, 64, 64), 0);  // the ring is hollow...
    EXPECT_EQ(AlphaAt(ring, 64, 5), 255);  // ...and solid 5 px in from its edge (12 px wide)
    EXPECT_EQ(AlphaAt(card, 64, 1), 255);  // a card's edge is straight away from its corners
    EXPECT_EQ(AlphaAt(card, 1, 1), 0);     // and its corners are round
    Texture none;
    EXPECT_FALSE(Textures::Generate("NoSuchPicture", none));
}

TEST(GeneratedPictures, MapIconsReadApart)
{
    Texture dot, cross, arrow;
    ASSERT_TRUE(Textures::Generate("AnimalMarker", dot));
    ASSERT_TRUE(Textures::Generate("AnimalMarkerDead", cross));
    ASSERT_TRUE(Textures::Generate("MapPlayer", arrow));
    // The dot: white inside, a dark rim (7 px of 64) still opaque, clear beyond.
    EXPECT_EQ(GreyAt(dot, 32, 32), 255);
    EXPECT_EQ(AlphaAt(dot, 32, 2), 255);
    EXPECT_LT(GreyAt(dot, 32, 2), 100);
    EXPECT_EQ(AlphaAt(dot, 3, 3), 0);
    // The cross: solid on its diagonals, clear halfway along an edge.
    EXPECT_EQ(AlphaAt(cross, 32, 32), 255);
    EXPECT_EQ(AlphaAt(cross, 16, 16), 255);
    EXPECT_EQ(AlphaAt(cross, 32, 4), 0);
    // The arrow points up: the top row (rows run from the top) is narrow where
    // the bottom of the triangle is wide.
    EXPECT_EQ(AlphaAt(arrow, 32, 10), 255);
    EXPECT_EQ(AlphaAt(arrow, 20, 10), 0);
    EXPECT_EQ(AlphaAt(arrow, 20, 44), 255);
}

TEST(GeneratedPictures, WorldPicturesReadApart)
{
    Texture tree, flake, barn;
    ASSERT_TRUE(Textures::Generate("UITree", tree));
    ASSERT_TRUE(Textures::Generate("UISnowflake", flake));
    ASSERT_TRUE(Textures::Generate("UIBarn", barn));
    // Rows run from the top. The fir: its trunk at the bottom middle, clear
    // beside it; wide low down (30 px right, 30 below the middle is in the
    // lowest tier), narrow high up (30 px right, 30 above is clear).
    EXPECT_EQ(AlphaAt(tree, 64, 114), 255);
    EXPECT_EQ(AlphaAt(tree, 84, 114), 0);
    EXPECT_EQ(AlphaAt(tree, 94, 94), 255);
    EXPECT_EQ(AlphaAt(tree, 94, 34), 0);
    EXPECT_EQ(AlphaAt(tree, 2, 2), 0);
    // The snowflake: solid in the middle and along its upright arm, clear
    // between two arms (30 degrees off, 45 px out).
    EXPECT_EQ(AlphaAt(flake, 64, 64), 255);
    EXPECT_EQ(AlphaAt(flake, 64, 19), 255);
    EXPECT_EQ(AlphaAt(flake, 86, 25), 0);
    // The barn: its door cut out of the wall, wall beside it, roof at the top.
    EXPECT_EQ(AlphaAt(barn, 64, 109), 0);
    EXPECT_EQ(AlphaAt(barn, 94, 109), 255);
    EXPECT_EQ(AlphaAt(barn, 64, 14), 255);
    EXPECT_EQ(AlphaAt(barn, 2, 2), 0);
}

TEST(GeneratedPictures, SlicedSpritesKeepTheirCornersInTheirBorders)
{
    Sprite* card = Textures::FindSprite("UICard");
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(card->texture);
    EXPECT_EQ(card->width, 128);
    EXPECT_GE(card->borderLeft, 28);  // at least the corner radius
    EXPECT_EQ(Textures::FindSprite("UICard"), card);  // one per name
}

TEST(PngFiles, WhatIsWrittenReadsBack)
{
    const std::string path = ::testing::TempDir() + "sq_png_" + std::to_string(::getpid()) + ".png";
    std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 255, 10, 20, 30, 0};
    ASSERT_TRUE(Textures::WritePng(path, rgba, 2, 2));
    Texture t;
    ASSERT_TRUE(Textures::LoadPng(path, t));
    std::filesystem::remove(path);
    EXPECT_EQ(t.width, 2);
    EXPECT_EQ(t.height, 2);
    EXPECT_EQ(t.pixels, rgba);
    EXPECT_EQ(t.version, 1u);

    MemoryLogSink log;
    EXPECT_FALSE(Textures::LoadPng(path, t));  // gone now
    EXPECT_TRUE(log.Contains("Texture file not read"));
    EXPECT_EQ(t.width, 2);  // the old picture stays
}

}  // namespace
}  // namespace sq
