#pragma once

#include <cstddef>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/core/Texture.h"
#include "platform/core/Transform.h"
#include "platform/core/Vector3.h"
#include "platform/reflect/TypeInfo.h"
#include "platform/render/MeshRenderer.h"
#include "platform/services/Screen.h"
#include "records/CurrentPlayerData.h"

namespace sq {

// The player's chosen snake beside the title card, so the first screen shows
// the game's hero. The shop's display snakes belong to the shop and hide with
// it; this is a second set of models that shows only while the title card
// does. It sits right of the card on a wide screen and under it on a tall
// one, where the card fills the width.
class MenuHero : public Component {
public:
    Ref<GameObject> panel;                // the title card's panel
    std::vector<Ref<GameObject>> snakes;  // one model per snake, in the shop's order
    Ref<GameObject> stand;                // what it stands on, hidden with it
    Vector3 widePosition{0, 0, 0};
    Vector3 tallPosition{0, 0, 0};

    static void Reflect(Reflector& r)
    {
        r.Field("panel", &MenuHero::panel);
        r.Field("snakes", &MenuHero::snakes);
        r.Field("stand", &MenuHero::stand);
        r.Field("widePosition", &MenuHero::widePosition);
        r.Field("tallPosition", &MenuHero::tallPosition);
    }

    void Update() override
    {
        const bool shown = panel && panel->activeInHierarchy();
        int chosen = 1;
        Texture* skin = nullptr;
        if (CurrentPlayerData* data = CurrentPlayerData::instance.get()) {
            const MenuSelections picked = data->GetSelections();
            // Nothing chosen yet (a first start, or a number the table lacks): the first snake.
            if (picked.snakeNo >= 1 && picked.snakeNo <= static_cast<int>(snakes.size())) {
                chosen = picked.snakeNo;
                skin = picked.skin.get();
            }
        }
        for (size_t i = 0; i < snakes.size(); ++i) {
            GameObject* model = snakes[i].get();
            const bool on = shown && static_cast<int>(i) + 1 == chosen;
            if (model && model->activeSelf() != on) model->SetActive(on);
        }
        if (GameObject* under = stand.get(); under && under->activeSelf() != shown) under->SetActive(shown);
        if (shown && (chosen != shownSnake || skin != shownSkin)) Dress(chosen, skin);
        const bool wide = Screen::width() >= Screen::height();
        transform().setLocalPosition(wide ? widePosition : tallPosition);
    }

private:
    int shownSnake = 0;
    Texture* shownSkin = nullptr;

    // Puts the chosen skin on the model's textured parts, as the shop does
    // (eyes and jaw keep their colours); no skin chosen keeps the model's own.
    void Dress(int chosen, Texture* skin)
    {
        shownSnake = chosen;
        shownSkin = skin;
        GameObject* model = snakes[static_cast<size_t>(chosen - 1)].get();
        if (!skin || !model || model->transform().childCount() == 0) return;
        for (MeshRenderer* part :
             model->transform().GetChild(0).gameObject().GetComponentsInChildren<MeshRenderer>(true)) {
            if (part->material.GetTexture("_MainTex")) part->material.SetTexture("_MainTex", skin);
        }
    }
};

}  // namespace sq
