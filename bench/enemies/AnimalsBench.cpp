// What a frame costs with a level's worth (and ten levels' worth) of animals
// patrolling and chasing the snake on one world: the animals' own step, their
// agents, animators and ragdoll bones together, as the game runs them, seen
// as the game sees them: from the free-look camera behind the snake, and
// (the worst case, every animal in view) from high above the whole field.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "GameTypes.h"
#include "enemies/AnimalAI.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/FrameSteps.h"
#include "platform/core/GameObject.h"
#include "platform/core/Mathf.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/cameras/Camera.h"
#include "platform/cameras/CameraBrain.h"
#include "platform/cameras/FreeLookCamera.h"
#include "platform/navigation/NavMeshSource.h"
#include "platform/physics/BoxCollider.h"
#include "platform/reflect/Resources.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "snake/SnakeController.h"

namespace sq {
namespace {

constexpr float kDelta = 1.0f / 60;

// Where the frame is seen from.
enum View : int64_t { kBehindSnake = 0, kOverField = 1 };

std::string AssetsDir()
{
    return (std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "assets").string();
}

// N animals, a third of them hunters, on a field sized to keep their density
// that of a level; the snake circles through them so that some see, chase and
// bite it while the rest patrol.
void AnimalsOnOneWorld(benchmark::State& state)
{
    const View view = static_cast<View>(state.range(1));
    static const bool registered = (RegisterGameTypes(), true);
    (void)registered;
    Debug::SetEnabled(false);
    Engine engine{EngineOptions{AssetsDir(), 0}};
    Time::timeScale = 1;
    const int count = static_cast<int>(state.range(0));
    const float side = 20.0f * std::sqrt(static_cast<float>(count));

    GameObject& ground = GameObject::Create("Ground");
    ground.transform().setPosition({0, -0.5f, 0});
    ground.AddComponent<BoxCollider>().size = {side + 10, 1, side + 10};
    ground.AddComponent<NavMeshSource>().size = {side + 10, 1, side + 10};

    GameObject& snake = GameObject::Create("Snake");
    snake.tag = "Player";
    snake.AddComponent<SnakeController>();

    // The level's rig: a brain on the main camera follows the free-look
    // camera on the snake, with the level's rings, at the height the game
    // starts it at; the player keeps the heading on the way the snake goes.
    // Drawn at the headless pictures' size, the game's first quality level.
    RenderSystem::Get().SetTargetSize(1280, 720);
    RenderSystem::Get().SetQualityLevel(1);
    GameObject& camera = GameObject::Create("Main Camera");
    camera.tag = "MainCamera";
    camera.AddComponent<Camera>();
    FreeLookCamera* freeLook = nullptr;
    if (view == kBehindSnake) {
        camera.AddComponent<CameraBrain>();
        freeLook = &GameObject::Create("FreeLook").AddComponent<FreeLookCamera>();
        freeLook->priority = 10;
        freeLook->orbits = {Orbit{5.5f, 4.5f}, Orbit{2.6f, 6.5f}, Orbit{0.8f, 5.0f}};
        freeLook->lookAtOffset = {0, 1.2f, 0};
        freeLook->xAxis.inputAxisName.clear();
        freeLook->yAxis.inputAxisName.clear();
        freeLook->yAxis.value = 0.6f;
        freeLook->follow = &snake.transform();
        freeLook->lookAt = &snake.transform();
    } else {
        // Straight down from where the 60-degree view spans the whole field,
        // with the draw distance reaching its corners.
        const float half = side / 2 + 5;
        camera.transform().setPosition({0, half / std::tan(Mathf::Deg2Rad * 30) + 10, 0});
        camera.transform().setRotation(Quaternion::Euler(90, 0, 0));
        RenderQuality quality = RenderSystem::Get().quality();
        quality.drawDistance = 3 * side;
        RenderSystem::Get().SetQuality(quality);
    }

    Random::InitState(11);
    const char* species[] = {"animals/Wolf", "animals/Deer", "animals/Rabbit"};
    // Each animal patrols around its home as in a level, its points some
    // metres apart, not across the whole world.
    std::vector<GameObject*> points;
    for (int i = 0; i < count; ++i) {
        const Vector3 home{Random::Range(-side / 2, side / 2), 0, Random::Range(-side / 2, side / 2)};
        for (int k = 0; k < 3; ++k) {
            GameObject& p = GameObject::Create("Point");
            const Vector3 off = k == 0 ? Vector3::zero() : Vector3{Random::Range(-12.0f, 12.0f), 0, Random::Range(-12.0f, 12.0f)};
            const float half = side / 2;
            p.transform().setPosition({std::clamp(home.x + off.x, -half, half), 0, std::clamp(home.z + off.z, -half, half)});
            points.push_back(&p);
        }
    }
    for (int i = 0; i < count; ++i) {
        GameObject* prefab = Resources::Load(species[i % 3]);
        if (!prefab) {
            state.SkipWithError("no animal prefab");
            return;
        }
        Engine::DeferredLifecycle deferred(engine);
        const Vector3 at = points[static_cast<size_t>(i * 3)]->transform().position();
        GameObject& animal = Instantiate(*prefab, at, Quaternion::identity());
        auto* ai = animal.GetComponent<AnimalAI>();
        for (int k = 0; k < 3; ++k) ai->movingPoints.emplace_back(&points[static_cast<size_t>(i * 3 + k)]->transform());
        // The snake's health would run out under a thousand bites: it is immortal here.
        ai->damageForPlayer = 0;
        // Hunters see far, so that a crowd of them chases at any time, not the
        // one or two a level's vision would bring in reach.
        if (ai->followPlayer) ai->visionRadius = 60;
        deferred.Close();
    }
    for (int i = 0; i < 30; ++i) engine.Frame(kDelta);

    // The median frame as well as the mean: a frame that bakes or grows the
    // crowd should not hide what the usual one costs.
    std::vector<double> frames;
    frames.reserve(static_cast<size_t>(state.max_iterations));
    // Each engine step's own median too: where a slow frame's time went.
    std::array<std::vector<double>, FrameStepTimes::kCount> steps;
    for (auto& s : steps) s.reserve(static_cast<size_t>(state.max_iterations));
    float t = 0;
    int chasing = 0;
    const float radius = side * 0.3f;
    const float turn = 3.0f / radius;  // rad/s: the snake goes at 3 m/s, so the hunters keep up
    std::vector<AnimalAI*> animals = GameObject::FindObjectsOfType<AnimalAI>();
    const std::vector<SkinnedMeshRenderer*> bodies = GameObject::FindObjectsOfType<SkinnedMeshRenderer>();
    int seen = 0;
    for (auto _ : state) {
        t += kDelta;
        const auto start = std::chrono::steady_clock::now();
        snake.transform().setPosition({radius * std::cos(t * turn), 0, radius * std::sin(t * turn)});
        // Going (-sin, 0, cos) of the angle round the circle: heading minus the angle.
        if (freeLook) freeLook->xAxis.value = Mathf::Repeat(-t * turn * Mathf::Rad2Deg + 180, 360) - 180;
        engine.Frame(kDelta);
        frames.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        state.PauseTiming();
        for (size_t k = 0; k < FrameStepTimes::kCount; ++k)
            steps[k].push_back(engine.lastFrameSteps().seconds(static_cast<FrameStep>(k)) * 1000);
        for (const AnimalAI* ai : animals) chasing += ai->followPlayer && ai->playerInRange ? 1 : 0;
        for (const SkinnedMeshRenderer* body : bodies) seen += body->isVisible() ? 1 : 0;
        state.ResumeTiming();
    }
    const double frameCount = std::max<double>(1, static_cast<double>(frames.size()));
    state.counters["chasing"] = static_cast<double>(chasing) / frameCount;
    // Animals drawn (or casting a shadow into the view) in an average frame.
    state.counters["seen"] = static_cast<double>(seen) / frameCount;
    std::nth_element(frames.begin(), frames.begin() + static_cast<std::ptrdiff_t>(frames.size() / 2), frames.end());
    state.counters["median_ms"] = frames.empty() ? 0 : frames[frames.size() / 2];
    const FrameStep shown[] = {FrameStep::FixedSteps, FrameStep::Update, FrameStep::Animation, FrameStep::Render};
    const char* names[] = {"fixed_ms", "update_ms", "anim_ms", "render_ms"};
    for (size_t k = 0; k < std::size(shown); ++k) {
        std::vector<double>& v = steps[static_cast<size_t>(shown[k])];
        if (v.empty()) continue;
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
        state.counters[names[k]] = v[v.size() / 2];
    }
    Debug::SetEnabled(true);
}
// A fixed number of frames: each run builds its world (and bakes its mesh) once.
BENCHMARK(AnimalsOnOneWorld)
    ->ArgNames({"animals", "overhead"})
    ->Args({100, kBehindSnake})
    ->Args({1000, kBehindSnake})
    ->Args({1000, kOverField})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(300);

}  // namespace
}  // namespace sq
