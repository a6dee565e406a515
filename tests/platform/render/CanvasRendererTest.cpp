#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/core/Assets.h"
#include "platform/core/Engine.h"
#include "platform/core/Sprite.h"
#include "platform/core/Texture.h"
#include "platform/core/GameObject.h"
#include "platform/render/CanvasRenderer.h"
#include "platform/render/FontAtlas.h"
#include "platform/render/UiDrawList.h"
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

}  // namespace
}  // namespace sq
