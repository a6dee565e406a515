// The skin on the display model: what a preview changes in the 3D view.
#include "menu/MenuSnake.h"
#include "platform/core/Debug.h"
#include "platform/core/Transform.h"
#include "platform/render/MeshRenderer.h"

namespace sq {

void MenuSnake::ShowSkinOnModel(Texture* skin)
{
    Snakes* snake = CurrentSnake();
    GameObject* model = snake ? snake->snake.get() : nullptr;
    if (!model || model->transform().childCount() == 0) {
        Debug::LogWarning("The display snake has no model to show the skin on", this);
        return;
    }
    MeshRenderer* body = model->transform().GetChild(0).gameObject().GetComponentInChildren<MeshRenderer>(true);
    if (!body) {
        Debug::LogWarning("The display snake's model draws nothing to show the skin on", this);
        return;
    }
    body->material.SetTexture("_MainTex", skin);
}

}  // namespace sq
