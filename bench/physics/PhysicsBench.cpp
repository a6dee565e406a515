#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/TerrainCollider.h"

namespace sq {
namespace {

constexpr float kStep = 0.02f;

// Rolling ground, 200 bodies dropped onto it, and 50 walkers going round in
// small circles. The bodies are spheres, boxes and capsules kept awake (the
// round ones keep rolling over the hills anyway), or only boxes left to come
// to rest and fall asleep, as crate pieces and ragdolls do in play.
struct Scene {
    Scene(bool keepAwake, bool boxesOnly)
    {
        RegisterPhysicsTypes();
        GameObject& land = GameObject::Create("Land");
        land.transform().setPosition({-64, 0, -64});
        auto& terrain = land.AddComponent<TerrainCollider>();
        terrain.resolution = 65;
        terrain.size = {128, 6, 128};
        for (int z = 0; z < 65; ++z) {
            for (int x = 0; x < 65; ++x) {
                terrain.heights.push_back(0.5f + 0.25f * std::sin(x * 0.35f) * std::cos(z * 0.27f) +
                                          0.1f * std::sin((x + z) * 0.9f));
            }
        }
        for (int i = 0; i < 200; ++i) {
            GameObject& go = GameObject::Create("Body");
            go.transform().setPosition(
                {static_cast<float>(i % 20) * 5 - 48, 8, static_cast<float>(i / 20) * 5 - 24});
            switch (boxesOnly ? 1 : i % 3) {
                case 0:
                    go.AddComponent<SphereCollider>().radius = 0.4f;
                    break;
                case 1:
                    go.AddComponent<BoxCollider>().size = {0.8f, 0.6f, 1.0f};
                    break;
                default:
                    go.AddComponent<CapsuleCollider>().height = 1.2f;
                    break;
            }
            Rigidbody& rb = go.AddComponent<Rigidbody>();
            if (keepAwake) rb.sleepThreshold = 0;
        }
        for (int i = 0; i < 50; ++i) {
            GameObject& go = GameObject::Create("Walker");
            go.transform().setPosition(
                {static_cast<float>(i % 10) * 8 - 36, 9, static_cast<float>(i / 10) * 8 + 12});
            walkers.push_back(&go.AddComponent<CharacterController>());
        }
        // Let everything land (and resting boxes fall asleep) before measuring.
        for (int i = 0; i < (keepAwake ? 100 : 500); ++i)
            Tick(true, true);
    }

    void Tick(bool step, bool move)
    {
        if (move) {
            turn += 0.05f;
            const Vector3 v{3 * std::cos(turn) * kStep, -0.2f, 3 * std::sin(turn) * kStep};
            for (CharacterController* cc : walkers)
                cc->Move(v);
        }
        if (step) PhysicsWorld::Get().FixedStep(kStep);
    }

    Engine engine;
    std::vector<CharacterController*> walkers;
    float turn = 0;
};

void RunScene(benchmark::State& state, bool awake, bool step, bool move, bool boxesOnly = false)
{
    Scene scene(awake, boxesOnly);
    for (auto _ : state)
        scene.Tick(step, move);
}

// The figure asked for: one step with 200 awake bodies plus 50 controller moves.
void BM_StepAndMoves(benchmark::State& state)
{
    RunScene(state, true, true, true);
}
// Its two halves.
void BM_StepOnly(benchmark::State& state)
{
    RunScene(state, true, true, false);
}
void BM_MovesOnly(benchmark::State& state)
{
    RunScene(state, true, false, true);
}
// The usual case in play: the bodies have come to rest and sleep.
void BM_StepAndMovesRestingBoxes(benchmark::State& state)
{
    RunScene(state, false, true, true, true);
}

BENCHMARK(BM_StepAndMoves)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_StepOnly)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_MovesOnly)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_StepAndMovesRestingBoxes)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace sq

namespace sq {
namespace {

// A ragdoll's bones carried by the animation among a level's props: 300
// kinematic bones (each with a follower trigger, as hit boxes are) moved
// every step, among 6,000 static boxes that never move. The step should pay
// for what moved, not for every collider there is.
void BM_MovingBonesAmongProps(benchmark::State& state)
{
    Engine engine;
    RegisterPhysicsTypes();
    for (int i = 0; i < 6000; ++i) {
        GameObject& prop = GameObject::Create("Prop");
        prop.transform().setPosition({static_cast<float>(i % 80) * 3 - 120, 0.5f,
                                      static_cast<float>(i / 80) * 3 - 120});
        prop.AddComponent<BoxCollider>().size = {1, 1, 1};
    }
    std::vector<Transform*> bones;
    for (int i = 0; i < 300; ++i) {
        GameObject& bone = GameObject::Create("Bone");
        bone.transform().setPosition({static_cast<float>(i % 20) * 2 - 20, 3, static_cast<float>(i / 20) * 2 - 15});
        bone.AddComponent<CapsuleCollider>();
        bone.AddComponent<Rigidbody>().isKinematic = true;
        GameObject& hitBox = GameObject::Create("HitBox", &bone.transform());
        auto& box = hitBox.AddComponent<BoxCollider>();
        box.isTrigger = true;
        box.size = {0.5f, 0.5f, 0.5f};
        bones.push_back(&bone.transform());
    }
    PhysicsWorld& world = PhysicsWorld::Get();
    world.FixedStep(kStep);
    float t = 0;
    for (auto _ : state) {
        t += kStep;
        for (size_t i = 0; i < bones.size(); ++i)
            bones[i]->Translate({0.02f * std::sin(t * 3 + static_cast<float>(i)), 0, 0}, Space::World);
        world.FixedStep(kStep);
    }
}
BENCHMARK(BM_MovingBonesAmongProps)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sq

namespace sq {
namespace {

// The props alone: 6,000 static boxes, two dynamic boxes resting on the
// ground, nothing moved from outside. A step should cost next to nothing
// for scenery that stands still.
void BM_StandingProps(benchmark::State& state)
{
    Engine engine;
    RegisterPhysicsTypes();
    GameObject& ground = GameObject::Create("Ground");
    ground.AddComponent<BoxCollider>().size = {300, 1, 300};
    ground.transform().setPosition({0, -0.5f, 0});
    GameObject& props = GameObject::Create("Props");
    for (int i = 0; i < 6000; ++i) {
        GameObject& prop = GameObject::Create("Prop", &props.transform());
        prop.transform().setLocalPosition({static_cast<float>(i % 80) * 3 - 120, 0.5f,
                                           static_cast<float>(i / 80) * 3 - 120});
        prop.AddComponent<BoxCollider>().size = {1, 1, 1};
    }
    for (int i = 0; i < 2; ++i) {
        GameObject& box = GameObject::Create("Box");
        box.transform().setPosition({1.5f + 3 * static_cast<float>(i), 0.5f, 1.5f});
        box.AddComponent<BoxCollider>();
        box.AddComponent<Rigidbody>();
    }
    PhysicsWorld& world = PhysicsWorld::Get();
    for (int i = 0; i < 10; ++i)
        world.FixedStep(kStep);
    for (auto _ : state)
        world.FixedStep(kStep);
}
BENCHMARK(BM_StandingProps)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sq

namespace sq {
namespace {

// A level's worth of animals as their ragdolls keep them alive: each a
// kinematic main body with its box, walked every step, and under it a chain
// of 13 kinematic bones with their colliders off and joints between them,
// turned by the animation every step. The bones can touch nothing, so the
// step should cost what the main bodies cost.
void BM_AnimatedRagdolls(benchmark::State& state)
{
    Engine engine;
    RegisterPhysicsTypes();
    GameObject& ground = GameObject::Create("Ground");
    ground.AddComponent<BoxCollider>().size = {700, 1, 700};
    ground.transform().setPosition({0, -0.5f, 0});
    std::vector<Transform*> animals;
    std::vector<Transform*> bones;
    for (int i = 0; i < 1000; ++i) {
        GameObject& animal = GameObject::Create("Animal");
        animal.transform().setPosition({static_cast<float>(i % 32) * 20 - 320, 0, static_cast<float>(i / 32) * 20 - 320});
        auto& box = animal.AddComponent<BoxCollider>();
        box.size = {0.5f, 1, 1.4f};
        box.center = {0, 0.5f, 0};
        animal.AddComponent<Rigidbody>().isKinematic = true;
        Transform* parent = &animal.transform();
        Rigidbody* parentBody = nullptr;
        for (int k = 0; k < 13; ++k) {
            GameObject& bone = GameObject::Create("Bone", parent);
            bone.transform().setLocalPosition({0, k == 0 ? 0.6f : 0.1f, 0.1f});
            auto& boneBox = bone.AddComponent<BoxCollider>();
            boneBox.size = {0.1f, 0.1f, 0.2f};
            boneBox.setEnabled(false);
            Rigidbody& body = bone.AddComponent<Rigidbody>();
            body.isKinematic = true;
            if (parentBody) bone.AddComponent<CharacterJoint>().connectedBody = parentBody;
            parentBody = &body;
            // A branching rig: every fourth bone starts a new limb from the hips.
            parent = k % 4 == 3 ? &animal.transform().GetChild(0) : &bone.transform();
            bones.push_back(&bone.transform());
        }
        animals.push_back(&animal.transform());
    }
    PhysicsWorld& world = PhysicsWorld::Get();
    world.FixedStep(kStep);
    float t = 0;
    for (auto _ : state) {
        // The animation is not the physics' cost: only the step is timed.
        state.PauseTiming();
        t += kStep;
        for (size_t i = 0; i < animals.size(); ++i)
            animals[i]->Translate({0.03f * std::sin(t + static_cast<float>(i)), 0, 0.03f}, Space::World);
        for (size_t i = 0; i < bones.size(); ++i)
            bones[i]->setLocalRotation(Quaternion::Euler({20 * std::sin(t * 5 + static_cast<float>(i)), 0, 0}));
        state.ResumeTiming();
        world.FixedStep(kStep);
    }
}
BENCHMARK(BM_AnimatedRagdolls)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sq

namespace sq {
namespace {

// A level's animals as the physics sees them while they walk: 1,000
// kinematic bodies, each with one box a little off its origin, 20 m apart on
// one ground and each moved 3 cm and turned a little every step. Each has a
// dozen child objects (its bones, without physics while animated), so that
// bodies, colliders and transforms lie apart in memory as they do in play.
void BM_WalkingKinematicBodies(benchmark::State& state)
{
    Engine engine;
    RegisterPhysicsTypes();
    constexpr int kCount = 1000;
    const float side = 20.0f * std::sqrt(static_cast<float>(kCount));
    GameObject& ground = GameObject::Create("Ground");
    ground.transform().setPosition({0, -0.5f, 0});
    ground.AddComponent<BoxCollider>().size = {side + 10, 1, side + 10};
    std::vector<Transform*> walkers;
    for (int i = 0; i < kCount; ++i) {
        GameObject& walker = GameObject::Create("Walker");
        walker.transform().setPosition(
            {static_cast<float>(i % 32) * 20 - side / 2, 0, static_cast<float>(i / 32) * 20 - side / 2});
        Rigidbody& rb = walker.AddComponent<Rigidbody>();
        rb.isKinematic = true;
        rb.useGravity = false;
        auto& box = walker.AddComponent<BoxCollider>();
        box.center = {0, 0.45f, 0.1f};
        box.size = {0.36f, 0.9f, 1.35f};
        for (int k = 0; k < 12; ++k)
            GameObject::Create("Bone", &walker.transform()).transform().setLocalPosition({0, 0.1f * k, 0});
        walkers.push_back(&walker.transform());
    }
    PhysicsWorld& world = PhysicsWorld::Get();
    world.FixedStep(kStep);
    for (auto _ : state) {
        for (Transform* w : walkers) {
            w->Translate({0, 0, 0.03f}, Space::Self);
            w->Rotate({0, 1, 0}, 0.5f);
        }
        world.FixedStep(kStep);
    }
}
BENCHMARK(BM_WalkingKinematicBodies)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace sq
