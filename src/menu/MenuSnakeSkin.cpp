// The skin on the display model: what a preview changes in the 3D view.
#include "menu/MenuSnake.h"

#include <vector>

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
    const std::vector<MeshRenderer*> parts =
        model->transform().GetChild(0).gameObject().GetComponentsInChildren<MeshRenderer>(true);
    if (parts.empty()) {
        Debug::LogWarning("The display snake's model draws nothing to show the skin on", this);
        return;
    }
    // Every textured part wears the skin (head and body; eyes and jaw keep
    // their colours); a model with no textured part, its first part.
    bool shown = false;
    for (MeshRenderer* part : parts) {
        if (!part->material.GetTexture("_MainTex")) continue;
        part->material.SetTexture("_MainTex", skin);
        shown = true;
    }
    if (!shown) parts.front()->material.SetTexture("_MainTex", skin);
}

}  // namespace sq
