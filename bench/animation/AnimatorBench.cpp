#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/animation/AnimationClip.h"
#include "platform/animation/AnimationTypes.h"
#include "platform/animation/AnimationWorld.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

namespace sq {
namespace {

constexpr float kDt = 1.0f / 60;
constexpr int kAnimators = 500;

// Four bones (the root, a body, a head and a tail), each with five position
// and five rotation keys: a small animal's idle or walk.
std::shared_ptr<AnimationClip> MakeClip(float length, float sway)
{
    auto clip = std::make_shared<AnimationClip>();
    for (const char* path : {"", "Body", "Body/Head", "Body/Tail"}) {
        AnimationClip::Bone& b = clip->BoneAt(path);
        for (int k = 0; k <= 4; ++k) {
            const float t = length * k / 4;
            const float s = (k % 2 ? sway : -sway);
            b.position.push_back({t, {0, 0.5f + 0.01f * s, 0}});
            b.rotation.push_back({t, Quaternion::Euler(0, s, 0)});
        }
    }
    clip->Finish();
    return clip;
}

std::shared_ptr<AnimatorController> MakeController()
{
    auto c = std::make_shared<AnimatorController>("bench");
    c->AddFloat("magnitude");
    c->AddState("Idle", MakeClip(2.0f, 5));
    c->AddState("Walk", MakeClip(0.8f, 15));
    c->AddTransition("Idle", "Walk", {{AnimatorConditionMode::Greater, "magnitude", 0.5f}},
                     {.duration = 0.2f});
    c->AddTransition("Walk", "Idle", {{AnimatorConditionMode::Less, "magnitude", 0.5f}}, {.duration = 0.2f});
    return c;
}

// One frame of 500 animators: each gets its damped magnitude written, as
// game code does every frame, then the world advances them all. Every
// animator changes its mind each `period` frames, staggered, so a share of
// them is always crossfading (period 12 with 0.2 s fades: all of them).
void BM_AnimatorsUpdate(benchmark::State& state)
{
    Engine engine;
    RegisterAnimationTypes();
    auto controller = MakeController();
    std::vector<Animator*> animators;
    for (int i = 0; i < kAnimators; ++i) {
        GameObject& go = GameObject::Create("Animal");
        Transform& body = GameObject::Create("Body", &go.transform()).transform();
        GameObject::Create("Head", &body);
        GameObject::Create("Tail", &body);
        Animator& a = go.AddComponent<Animator>();
        a.SetRuntimeController(controller);
        animators.push_back(&a);
    }
    AnimationWorld& world = AnimationWorld::Get();
    const int32_t magnitude = Animator::StringToHash("magnitude");
    const int period = static_cast<int>(state.range(0));
    world.Advance(kDt, kDt);  // binds the bones

    int frame = 0;
    for (auto _ : state) {
        for (int i = 0; i < kAnimators; ++i) {
            const bool walking = ((frame + i) / period) % 2 == 1;
            animators[static_cast<size_t>(i)]->SetFloat(magnitude, walking ? 1.0f : 0.0f, 0.05f, kDt);
        }
        world.Advance(kDt, kDt);
        ++frame;
    }
    int fading = 0;
    for (Animator* a : animators)
        fading += a->IsInTransition(0) ? 1 : 0;
    state.counters["fading"] = fading;
}
BENCHMARK(BM_AnimatorsUpdate)->Arg(120)->Arg(12)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sq
