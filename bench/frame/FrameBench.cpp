// The gameplay scene's whole frame at 1280x720 on the GL backend, per
// quality level: simulation, drawing and the buffer swap. On Mesa's software
// rasteriser run it with all cores and again with LP_NUM_THREADS=2.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <time.h>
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

// CPU time of every thread of the process (the rasteriser's too), in ms.
double ProcessCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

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
            // Where the time goes: the game's own frame, the render slot's
            // parts on the main thread, and the wait for the rasteriser at the swap.
            using Clock = std::chrono::steady_clock;
            double frameMs = 0, swapMs = 0, syncMs = 0, cullMs = 0, canvasMs = 0, submitMs = 0;
            const double cpuStart = ProcessCpuMs();
            for (auto _ : state) {
                const Clock::time_point a = Clock::now();
                engine.Frame(1.0f / 60);
                const Clock::time_point b = Clock::now();
                window->SwapBuffers();
                frameMs += std::chrono::duration<double, std::milli>(b - a).count();
                swapMs += std::chrono::duration<double, std::milli>(Clock::now() - b).count();
                const RenderTimings& t = rs.timings();
                syncMs += t.sync * 1000;
                cullMs += t.cull * 1000;
                canvasMs += t.canvas * 1000;
                submitMs += t.submit * 1000;
            }
            const double n = static_cast<double>(state.iterations());
            // On a loaded machine the wall time swings; the CPU the frame costs does not.
            state.counters["cpu_ms"] = (ProcessCpuMs() - cpuStart) / n;
            const double renderMs = syncMs + cullMs + canvasMs + submitMs;
            state.counters["game_ms"] = (frameMs - renderMs) / n;
            state.counters["sync_ms"] = syncMs / n;
            state.counters["cull_ms"] = cullMs / n;
            state.counters["canvas_ms"] = canvasMs / n;
            state.counters["submit_ms"] = submitMs / n;
            state.counters["swap_ms"] = swapMs / n;
            state.counters["draws"] = static_cast<double>(rs.drawList().size());
            rs.SetBackend(nullptr);
        }
        std::fclose(sink);
    }
    PlayerPrefs::Use(nullptr);
    std::system(("rm -rf '" + home + "'").c_str());
}

BENCHMARK(GameplayFrame)->DenseRange(0, 5)->ArgName("quality")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace sq
