/*
 * Times a single UI hit test, EventSystem::ObjectAt, against a canvas whose panel count comes from
 * the benchmark argument; the scene is built once, before the timed loop.
 */
#include <benchmark/benchmark.h>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiTypes.h"

namespace {

// A menu-sized canvas: panels of buttons with labels, all raycast targets.
void BM_RaycastMenu(benchmark::State& state)
{
    sq::RegisterUiTypes();
    sq::Engine engine;
    auto& canvas = sq::GameObject::Create("Canvas").AddComponent<sq::Canvas>();
    const int panels = static_cast<int>(state.range(0));
    for (int p = 0; p < panels; ++p) {
        // No panel is given a position of its own, so they pile up on one spot and a higher count
        // deepens the stack under the tested point.
        auto& panel = sq::GameObject::Create("Panel", &canvas.transform());
        panel.AddComponent<sq::RectTransform>().sizeDelta = {1280, 720};
        panel.AddComponent<sq::Image>();
        for (int b = 0; b < 8; ++b) {
            auto& button = sq::GameObject::Create("Button", &panel.transform());
            auto& rt = button.AddComponent<sq::RectTransform>();
            // Steps of 60 against a width of 50 leave gaps of 10: b = 0 lands at -240, b = 7 at
            // 180.
            rt.anchoredPosition = {static_cast<float>(b * 60 - 240), 0};
            rt.sizeDelta = {50, 50};
            button.AddComponent<sq::Image>();
            button.AddComponent<sq::Button>();
        }
    }
    sq::EventSystem& es = sq::EventSystem::current();
    for (auto _ : state)
        benchmark::DoNotOptimize(es.ObjectAt({640, 360}));
    // Nine images per panel, its own and its eight buttons': 32 panels count as 288 items per
    // iteration.
    state.SetItemsProcessed(state.iterations() * panels * 9);
}
BENCHMARK(BM_RaycastMenu)->Arg(1)->Arg(8)->Arg(32);

}  // namespace
