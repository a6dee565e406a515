#include "menu/MenuHero.h"

#include <gtest/gtest.h>

#include "menu/MenuFixture.h"

namespace sq {

namespace {
const char* const kHeroes[] = {"/Hero/Turntable/Snake1", "/Hero/Turntable/Snake2", "/Hero/Turntable/Snake3",
                               "/Hero/Turntable/Snake4"};

// The one hero shown (1-based), 0 for none, -1 for more than one.
int ShownHero()
{
    int shown = 0;
    for (int i = 0; i < 4; ++i) {
        GameObject* o = static_cast<GameObject*>(
            ResolveScenePath(kHeroes[i], TypeOf<Ref<GameObject>>(), nullptr));
        if (o && o->activeInHierarchy()) shown = shown ? -1 : i + 1;
    }
    return shown;
}
}  // namespace

TEST_F(MenuTest, TitleScreenShowsTheChosenSnakeOnlyWhileTheTitleCardIs)
{
    LoadMenu();
    Frame();
    // Nothing chosen on a first start: the first snake, and the shop's snakes stay hidden.
    EXPECT_EQ(ShownHero(), 1);
    EXPECT_FALSE(Active("/SnakeModels"));

    ASSERT_TRUE(Click("/Canvas/Menu/PlayBtn")) << lastWhy;
    Frame();
    EXPECT_EQ(ShownHero(), 0);
    EXPECT_FALSE(Active("/Hero/Plinth"));
    EXPECT_TRUE(Active("/SnakeModels"));

    Menu().BackToMenu();
    CurrentPlayerData::instance->SetSelections(3, nullptr, 1, 1, "Forest");
    Frame();
    EXPECT_EQ(ShownHero(), 3);
    EXPECT_TRUE(Active("/Hero/Plinth"));

    // A snake number the table lacks falls back to the first.
    CurrentPlayerData::instance->SetSelections(9, nullptr, 1, 1, "Forest");
    Frame();
    EXPECT_EQ(ShownHero(), 1);
}

TEST_F(MenuTest, TitleScreenSnakeStandsBesideTheCardWhenWideAndUnderItWhenTall)
{
    LoadMenu();
    Transform& hero = At("/Hero")->transform();
    const Resolution before = Screen::currentResolution();
    Screen::SetDisplay(1280, 720);
    Frame();
    EXPECT_GT(hero.localPosition().x, 1.0f);
    Screen::SetDisplay(720, 1280);
    Frame();
    EXPECT_FLOAT_EQ(hero.localPosition().x, 0.0f);
    EXPECT_LT(hero.localPosition().y, -0.5f);
    Screen::SetDisplay(before.width, before.height);
}

}  // namespace sq
