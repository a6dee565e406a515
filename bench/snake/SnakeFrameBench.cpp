#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "GameTypes.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/storage/AppPaths.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/ui/EventSystem.h"
#include "gameplay/Timer.h"
#include "snake/SnakeController.h"

namespace sq {
namespace {

constexpr float kStep = 1.0f / 60;

std::string AssetsDir()
{
    if (const char* env = std::getenv("SQ_ASSETS"); env && *env) return env;
    return (std::filesystem::path(__FILE__).parent_path() / ".." / ".." / "assets").string();
}

// One gameplay frame of the real level scene in test mode (Forest, level 3)
// with the snake walking a square: logic, physics, animation, particles and
// the audio mix, without a renderer.
void BM_GameplayFrameSnakeMoving(benchmark::State& state)
{
    RegisterGameTypes();
    std::string home = (std::filesystem::temp_directory_path() / "sq-bench-XXXXXX").string();
    if (!::mkdtemp(home.data())) {
        state.SkipWithError("no temporary home");
        return;
    }
    AppPaths::SetHome(home);
    auto store = PreferenceStore::Open(home + "/prefs.sqlite");
    PlayerPrefs::Use(store.get());
    {
        EngineOptions options;
        options.assetsDir = AssetsDir();
        Engine engine(options);
        Debug::SetEnabled(false);
        SceneManager::SetBuildList({{"Menu", "", [] {}}, {"New Zembrova", "scenes/NewZembrova.scene", nullptr}});
        SceneManager::SetNextLoadOverrides({{"GameManager", "testMode", "true"},
                                            {"GameManager", "gameMode", "\"Forest\""},
                                            {"GameManager", "levelNo", "3"},
                                            {"SnakeController", "inputBy", "MouseKeyboard"}});
        SceneManager::LoadScene(1);
        engine.Frame(kStep);
        if (GameObject* play = GameObject::Find("PlayBtn")) EventSystem::Click(*play, nullptr);
        engine.input().FeedAxis("Vertical", 1);
        engine.input().FeedAxis("Horizontal", 0);
        for (int i = 0; i < 60; ++i) engine.Frame(kStep);
        SnakeController* snake = GameObject::FindObjectOfType<SnakeController>();
        if (!snake || Time::timeScale != 1) {
            state.SkipWithError("the level did not start");
        } else {
            // The countdown would end the level minutes into a long run.
            if (Timer* timer = GameObject::FindObjectOfType<Timer>()) timer->set(1e7f, nullptr);
            // How far the snake went per second of game time: it must still be
            // walking at the end, not stopped by a finished level or a wall.
            // The stick turns a quarter every 1.5 s, so the snake walks a
            // square of some 3.5 m a side instead of into the level's edge.
            Vector3 last = snake->transform().position();
            double walked = 0;
            int64_t frame = 0;
            int quarter = 0;
            constexpr float kStick[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
            for (auto _ : state) {
                if (++frame % 90 == 0) {
                    quarter = (quarter + 1) % 4;
                    engine.input().FeedAxis("Vertical", kStick[quarter][0]);
                    engine.input().FeedAxis("Horizontal", kStick[quarter][1]);
                }
                engine.Frame(kStep);
                const Vector3 at = snake->transform().position();
                walked += Vector3::Distance(at, last);
                last = at;
            }
            state.counters["walk_m_per_s"] = walked / (static_cast<double>(state.iterations()) * kStep);
        }
    }
    PlayerPrefs::Use(nullptr);
    store.reset();
    std::filesystem::remove_all(home);
}
BENCHMARK(BM_GameplayFrameSnakeMoving)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
}  // namespace sq
