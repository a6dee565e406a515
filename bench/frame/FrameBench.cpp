// The gameplay scene's whole frame at 1280x720 on the GL backend, per
// quality level: simulation, drawing and the buffer swap. On Mesa's software
// rasteriser run it with all cores and again with LP_NUM_THREADS=2.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <unistd.h>

#include "GameTypes.h"
#include "app/Console.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneManager.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/gl/GlBackend.h"
#include "platform/services/Screen.h"
#include "platform/storage/AppPaths.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/window/Window.h"

namespace sq {
namespace {

std::string Assets()
{
    const char* env = std::getenv("SQ_ASSETS");
    return env && *env ? env : std::string(SQ_SOURCE_ASSETS);
}

void GameplayFrame(benchmark::State& state)
{
    static bool registered = false;
    if (!registered) {
        RegisterGameTypes();
        registered = true;
    }
    WindowOptions o;
    o.offscreen = true;
    o.vsync = false;
    std::string why;
    auto window = Window::Open(o, &why);
    if (!window) {
        state.SkipWithError(("no GL context: " + why).c_str());
        return;
    }
    const std::string home = "/tmp/sq_bench_frame_" + std::to_string(::getpid());
    AppPaths::SetHome(home);
    auto store = PreferenceStore::Open(AppPaths::preferencesFile());
    PlayerPrefs::Use(store.get());
    {
        Engine engine(EngineOptions{Assets(), 0});
        Screen::SetDisplay(1280, 720);
        RenderSystem& rs = RenderSystem::Get();
        rs.SetBackend(std::make_unique<GlBackend>(Assets() + "/shaders"));
        rs.SetTargetSize(1280, 720);
        rs.SetQualityLevel(static_cast<int>(state.range(0)));
        rs.SetContinuous(false);
        std::string error;
        SceneManager::ReadBuildList(Assets(), &error);
        std::FILE* sink = std::fopen("/dev/null", "w");
        {
            Console console(engine, 1.0f / 60, sink);
            SceneManager::LoadScene(0);
            console.Frames(1);
            for (const char* line : {"call CurrentPlayerData.SetSelections 1 none 1 1 \"Forest\"",
                                     "keep /CurrentPlayerData", "load 1", "click /Canvas/InstructionsPanel/PlayBtn",
                                     "advance 0.5"}) {
                console.RunLine(line, 1);
            }
            rs.SetContinuous(true);
            // First frames upload meshes, textures and the font atlas.
            for (int i = 0; i < 10; ++i) {
                engine.Frame(1.0f / 60);
                window->SwapBuffers();
            }
            for (auto _ : state) {
                engine.Frame(1.0f / 60);
                window->SwapBuffers();
            }
            state.counters["draws"] = static_cast<double>(rs.drawList().size());
            rs.SetBackend(nullptr);
        }
        std::fclose(sink);
    }
    PlayerPrefs::Use(nullptr);
    std::system(("rm -rf '" + home + "'").c_str());
}

BENCHMARK(GameplayFrame)->Arg(0)->Arg(1)->Arg(2)->ArgName("quality")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace sq
