#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/reflect/TypeInfo.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiTypes.h"

namespace sq {

// What scene listeners call: it writes down every call as "Op" or "Op:value".
class UiProbe : public Component {
public:
    std::vector<std::string> calls;

    static void Reflect(Reflector& r)
    {
        r.Operation("Hit", &UiProbe::Hit);
        r.Operation("Take", &UiProbe::Take);
        r.Operation("Flag", &UiProbe::Flag);
        r.Operation("Amount", &UiProbe::Amount);
    }
    void Hit() { calls.push_back("Hit"); }
    void Take(int32_t v) { calls.push_back("Take:" + std::to_string(v)); }
    void Flag(bool v) { calls.push_back(std::string("Flag:") + (v ? "true" : "false")); }
    void Amount(float v) { calls.push_back("Amount:" + std::to_string(v)); }
};

// A 1280x720 screen with one canvas at scale 1: canvas units are pixels and
// the canvas centre is the screen centre (640, 360).
class UiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterUiTypes();
        TypeRegistry::Register<UiProbe>();
        canvas = &GameObject::Create("Canvas").AddComponent<Canvas>();
    }

    // An element with an image (a raycast target) centred at `at` (canvas units from the centre).
    template <class T = Image>
    T& Element(const std::string& name, Transform& parent, Vector2 at, Vector2 size = {200, 80})
    {
        GameObject& go = GameObject::Create(name, &parent);
        auto& rt = go.AddComponent<RectTransform>();
        rt.anchoredPosition = at;
        rt.sizeDelta = size;
        if constexpr (!std::is_same_v<T, Image>) go.AddComponent<Image>();
        return go.template AddComponent<T>();
    }

    void Frame() { engine.Frame(1.0f / 60); }

    // A real mouse press and release at a screen point, over two frames.
    void MouseClick(Vector2 at)
    {
        engine.input().FeedMousePosition(at);
        engine.input().FeedMouseButton(0, true);
        Frame();
        engine.input().FeedMouseButton(0, false);
        Frame();
    }

    Engine engine;
    Canvas* canvas = nullptr;
};

}  // namespace sq
