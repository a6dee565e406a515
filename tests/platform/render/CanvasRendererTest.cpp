#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "platform/core/Assets.h"
#include "platform/core/Engine.h"
#include "platform/core/Sprite.h"
#include "platform/core/Texture.h"
#include "platform/core/GameObject.h"
#include "platform/render/CanvasRenderer.h"
#include "platform/render/FontAtlas.h"
#include "platform/render/UiDrawList.h"
#include "platform/services/AdNetwork.h"
#include "platform/services/BannerView.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTypes.h"

namespace sq {
namespace {

// A 1280x720 screen, one canvas at scale 1: canvas units are pixels and (0, 0)
// is the screen centre (640, 360).
class CanvasRendererTest : public ::testing::Test {
protected:
    CanvasRendererTest()
    {
        RegisterUiTypes();
        canvas = &GameObject::Create("Canvas").AddComponent<Canvas>();
    }
    template <class T>
    T& Element(Vector2 size)
    {
        GameObject& go = GameObject::Create("E", &canvas->transform());
        auto& rt = go.AddComponent<RectTransform>();
        rt.sizeDelta = size;
        return go.AddComponent<T>();
    }
    // The box around every vertex of the list.
    static Rect Extent(const UiDrawList& l)
    {
        Vector2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
        for (const UiVertex& v : l.vertices) {
            lo = {std::min(lo.x, v.x), std::min(lo.y, v.y)};
            hi = {std::max(hi.x, v.x), std::max(hi.y, v.y)};
        }
        return Rect::MinMax(lo, hi);
    }
    UiDrawList Build()
    {
        engine.Frame(1.0f / 60);
        UiDrawList out;
        renderer.Build(out);
        return out;
    }

    Engine engine;
    Canvas* canvas = nullptr;
    CanvasRenderer renderer;
};

TEST_F(CanvasRendererTest, FilledImagesCoverTheirShare)
{
    Image& bar = Element<Image>({200, 40});  // x 540..740, y 340..380
    bar.type = ImageType::Filled;
    bar.fillMethod = FillMethod::Horizontal;
    bar.setFillAmount(0.25f);
    Rect e = Extent(Build());
    EXPECT_FLOAT_EQ(e.x, 540);
    EXPECT_FLOAT_EQ(e.width, 50);
    EXPECT_FLOAT_EQ(e.height, 40);

    // A quarter of a radial fill from the top, clockwise: the upper right quarter.
    bar.fillMethod = FillMethod::Radial360;
    bar.fillOrigin = 2;
    bar.setFillAmount(0.25f);
    e = Extent(Build());
    EXPECT_NEAR(e.x, 640, 1e-3f);
    EXPECT_NEAR(e.xMax(), 740, 1e-3f);
    EXPECT_NEAR(e.y, 360, 1e-3f);
    EXPECT_NEAR(e.yMax(), 380, 1e-3f);

    bar.setFillAmount(0);
    EXPECT_TRUE(Build().indices.empty());

    // A rounded bar sprite: the filled share is nine patches, so its ends stay round.
    bar.sprite = Assets::Named<Sprite>("Bar");
    bar.sprite->texture = Assets::Named<Texture>("Bar");
    bar.sprite->width = bar.sprite->height = 128;
    bar.sprite->borderLeft = bar.sprite->borderRight = bar.sprite->borderTop = bar.sprite->borderBottom = 16;
    bar.fillMethod = FillMethod::Horizontal;
    bar.setFillAmount(0.5f);
    const UiDrawList sliced = Build();
    EXPECT_EQ(sliced.vertices.size(), 9u * 4);
    e = Extent(sliced);
    EXPECT_FLOAT_EQ(e.x, 540);
    EXPECT_FLOAT_EQ(e.width, 100);
    EXPECT_FLOAT_EQ(sliced.vertices[2].x - sliced.vertices[0].x, 16);  // the left end keeps its 16 pixels
}

TEST_F(CanvasRendererTest, SlicedImagesKeepTheirBordersAndHiddenOnesDrawNothing)
{
    Image& card = Element<Image>({400, 300});
    card.type = ImageType::Sliced;
    card.sprite = Assets::Named<Sprite>("UICard");
    card.sprite->texture = Assets::Named<Texture>("UICard");
    card.sprite->width = card.sprite->height = 128;
    card.sprite->borderLeft = card.sprite->borderRight = card.sprite->borderTop = card.sprite->borderBottom = 40;
    UiDrawList l = Build();
    ASSERT_EQ(l.vertices.size(), 9u * 4);
    // The first patch is the bottom-left corner: 40 x 40 whatever the card's size.
    EXPECT_FLOAT_EQ(l.vertices[2].x - l.vertices[0].x, 40);
    EXPECT_FLOAT_EQ(l.vertices[2].y - l.vertices[0].y, 40);
    canvas->setEnabled(false);
    EXPECT_TRUE(Build().vertices.empty());
}

TEST_F(CanvasRendererTest, TextWrapsAtItsWidthAndCentres)
{
    if (!FontAtlas::Default(false)) GTEST_SKIP() << "DejaVu Sans is not installed (scripts/setup installs it)";
    Text& label = Element<Text>({1000, 200});
    label.text = "Hello world";
    label.fontSize = 40;
    label.color = Color::black();  // no shadow: one quad per visible glyph
    label.alignment = TextAnchor::MiddleCenter;
    UiDrawList one = Build();
    EXPECT_EQ(one.vertices.size(), 10u * 4);  // the space draws nothing
    const Rect line = Extent(one);
    EXPECT_NEAR(line.center().x, 640, 6);
    EXPECT_NEAR(line.center().y, 360, 12);
    EXPECT_LT(line.height, 60);

    // Narrower than the two words: "world" goes under "Hello", both centred.
    label.transform().gameObject().GetComponent<RectTransform>()->sizeDelta = {150, 200};
    const Rect two = Extent(Build());
    EXPECT_GT(two.height, line.height * 1.5f);  // two lines
    EXPECT_LT(two.width, 150);
    EXPECT_NEAR(two.center().x, 640, 6);

    // White text gets a shadow copy under it.
    label.color = Color::white();
    EXPECT_EQ(Build().vertices.size(), 2u * 10 * 4);
}

TEST_F(CanvasRendererTest, BestFitTakesTheLargestWholeSizeAtWhichTheTextFits)
{
    const FontAtlas* font = FontAtlas::Default(true);
    if (!font) GTEST_SKIP() << "DejaVu Sans Bold is not installed (scripts/setup installs it)";
    // Sizes from the font's own metrics: an 'A' is `a` wide per pixel of size,
    // a line `h` tall from ascent to descent, lines `lh` apart.
    const float a = font->GlyphOf('A').advance, h = font->ascent() + font->descent(), lh = font->lineHeight();
    auto below = [](float room, float perSize) { return static_cast<int>(std::floor((room + 0.5f) / perSize)); };
    struct Case {
        const char* what;
        const char* text;
        Rect rect;
        int min, max;
        float scale;
        int expected;
    };
    const Case cases[] = {
        {"room to spare: the largest", "AAAA", {0, 0, 1000, 200}, 10, 40, 1, 40},
        {"a word as wide as it may be", "AAAAAAAAAA", {0, 0, 300, 200}, 10, 100, 1,
         std::min(below(300, 10 * a), below(200, h))},
        {"too long even at the smallest", "AAAAAAAAAA", {0, 0, 20, 200}, 10, 100, 1, 10},
        {"three lines as tall as they may be", "A\nA\nA", {0, 0, 1000, 150}, 5, 200, 1, below(150, 2 * lh + h)},
        {"two pixels a unit: half the size", "AAAA", {0, 0, 200, 1000}, 1, 100, 2, below(200, 4 * a * 2)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CanvasRenderer::BestFitSize(*font, c.text, c.rect, c.min, c.max, c.scale, 1), c.expected) << c.what;
    }

    // A label far too big for its box draws inside it once best fit is on.
    Text& label = Element<Text>({300, 200});
    label.text = "AAAAAAAAAA";
    label.fontStyle = FontStyle::Bold;
    label.fontSize = 200;
    label.color = Color::black();
    label.resizeTextForBestFit = true;
    label.resizeTextMinSize = 10;
    label.resizeTextMaxSize = 100;
    const Rect drawn = Extent(Build());
    EXPECT_LE(drawn.width, 300);
    EXPECT_GT(drawn.width, 300 * 0.8f);  // and is not drawn smaller than it must be
}

TEST_F(CanvasRendererTest, ABannerDrawsWhereTheSdkPlacesItUntilItIsHidden)
{
    if (!FontAtlas::Default(true)) GTEST_SKIP() << "DejaVu Sans Bold is not installed (scripts/setup installs it)";
    // A 320 x 50 banner at the bottom of a 1280 x 720 screen: two pixels a dp, 640 x 100, centred.
    BannerView banner("ca-app-pub-3940256099942544/6300978111", AdSize::Banner(), AdPosition::Bottom);
    bool loaded = false;
    banner.OnAdLoaded += [&] { loaded = true; };
    banner.LoadAd({});
    for (int i = 0; i < 120 && !loaded; ++i)
        engine.Frame(1.0f / 60);
    ASSERT_TRUE(loaded);
    const Rect strip = Extent(Build());
    EXPECT_FLOAT_EQ(strip.x, 320);
    EXPECT_FLOAT_EQ(strip.y, 0);
    EXPECT_FLOAT_EQ(strip.width, 640);
    EXPECT_FLOAT_EQ(strip.height, 100);
    banner.Hide();
    EXPECT_TRUE(Build().vertices.empty());
    banner.Show();
    EXPECT_FALSE(Build().vertices.empty());
    banner.Destroy();
    EXPECT_TRUE(Build().vertices.empty());
}

}  // namespace
}  // namespace sq
