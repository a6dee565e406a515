#include <gtest/gtest.h>

#include "GameplayFixture.h"
#include "gameplay/GameManager.h"
#include "platform/core/Texture.h"
#include "platform/render/MeshRenderer.h"

namespace sq {
namespace {

// A snake's model as the prefab lays it out: Model/Head and Model/Body draw,
// the jaw under the head draws too but keeps its own look.
struct SnakeModel {
    GameObject& root = GameObject::Create("Snake");
    GameObject& model = GameObject::Create("Model", &root.transform());
    GameObject& head = GameObject::Create("Head", &model.transform());
    GameObject& jaw = GameObject::Create("Jaw", &head.transform());
    GameObject& body = GameObject::Create("Body", &model.transform());
    MeshRenderer& headRenderer = head.AddComponent<MeshRenderer>();
    MeshRenderer& jawRenderer = jaw.AddComponent<MeshRenderer>();
    MeshRenderer& bodyRenderer = body.AddComponent<MeshRenderer>();
};

TEST_F(GameplayTest, TheChosenSkinGoesOnTheHeadAndTheBodyOnly)
{
    SnakeModel snake;
    Texture own;
    snake.jawRenderer.material.SetTexture("_MainTex", &own);
    Texture skin;
    GameManager::WearSkin(snake.root.transform(), &skin);
    EXPECT_EQ(snake.headRenderer.material.mainTexture.get(), &skin);
    EXPECT_EQ(snake.bodyRenderer.material.mainTexture.get(), &skin);
    EXPECT_EQ(snake.jawRenderer.material.mainTexture.get(), &own);

    // A second choice replaces the first.
    Texture other;
    GameManager::WearSkin(snake.root.transform(), &other);
    EXPECT_EQ(snake.headRenderer.material.mainTexture.get(), &other);
    EXPECT_EQ(snake.bodyRenderer.material.mainTexture.get(), &other);
}

TEST_F(GameplayTest, WithoutASkinOrARendererTheSnakeKeepsWhatItHas)
{
    SnakeModel snake;
    Texture own;
    snake.headRenderer.material.SetTexture("_MainTex", &own);
    GameManager::WearSkin(snake.root.transform(), nullptr);
    EXPECT_EQ(snake.headRenderer.material.mainTexture.get(), &own);
    EXPECT_EQ(snake.bodyRenderer.material.mainTexture.get(), nullptr);

    // A body that draws nothing does not stop the head from wearing the skin.
    DestroyImmediate(snake.bodyRenderer);
    Texture skin;
    GameManager::WearSkin(snake.root.transform(), &skin);
    EXPECT_EQ(snake.headRenderer.material.mainTexture.get(), &skin);
}

}  // namespace
}  // namespace sq
