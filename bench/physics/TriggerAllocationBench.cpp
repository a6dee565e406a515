// How many heap allocations a physics step with steady trigger overlaps
// makes, counted by replacing the global allocator for this program: the
// step and its OnTriggerStay news should make none once the overlaps settle.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace {
size_t gAllocations = 0;
}

// The replacements below pair malloc with free themselves; GCC cannot see
// that through the inlined std::vector code of this file.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size)
{
    ++gAllocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace sq {
namespace {

class StayCounter : public Component {
public:
    int stays = 0;
    void OnTriggerStay(Collider&) override { ++stays; }
};

// 50 kinematic crates each inside its own trigger zone, every step.
void BM_TriggerStayAllocations(benchmark::State& state)
{
    Engine engine;
    RegisterPhysicsTypes();
    StayCounter* counter = nullptr;
    for (int i = 0; i < 50; ++i) {
        const float x = static_cast<float>(i) * 5;
        GameObject& zone = GameObject::Create("Zone");
        zone.transform().setPosition({x, 1, 0});
        auto& box = zone.AddComponent<BoxCollider>();
        box.size = {3, 2, 3};
        box.isTrigger = true;
        StayCounter& c = zone.AddComponent<StayCounter>();
        if (!counter) counter = &c;
        GameObject& crate = GameObject::Create("Crate");
        crate.transform().setPosition({x, 1, 0});
        crate.AddComponent<BoxCollider>();
        crate.AddComponent<Rigidbody>().isKinematic = true;
    }
    PhysicsWorld& world = PhysicsWorld::Get();
    for (int i = 0; i < 10; ++i)
        world.FixedStep(0.02f);  // overlaps found, lists at their size
    const size_t before = gAllocations;
    size_t steps = 0;
    for (auto _ : state) {
        world.FixedStep(0.02f);
        ++steps;
    }
    state.counters["allocations_per_step"] =
        static_cast<double>(gAllocations - before) / static_cast<double>(steps ? steps : 1);
    state.counters["stays_heard"] = counter ? counter->stays : 0;
}
BENCHMARK(BM_TriggerStayAllocations)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sq
