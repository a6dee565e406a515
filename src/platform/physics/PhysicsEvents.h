#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Vector3.h"

namespace sq {

class Collider;
class Rigidbody;

// Remembers which collider pairs touched in the last fixed step and tells
// their objects what changed: OnTriggerEnter, OnTriggerStay every step while
// they overlap, OnTriggerExit (also when one of them leaves the world), and
// OnCollisionEnter for new solid contacts. Trigger news go to both colliders'
// objects and to their bodies' objects; contact news go to each side's body
// object, or the collider's object when it has no body. Only enabled
// components hear them, in a fixed order: pairs by the order their colliders
// joined the world. Only components whose type handles the message are
// visited, and the lists are kept from step to step: a steady overlap costs
// no allocation.
//
// A collider that leaves during a teardown walk (its object deactivating or
// being destroyed) has its exits held and sent once the walk is over
// (FlushHeldExits), while the dying objects still exist: a handler that
// destroys something at once then cannot free what the walk still holds.
class PhysicsEvents {
public:
    struct Touch {
        Collider* a = nullptr;
        Collider* b = nullptr;
        Rigidbody* bodyA = nullptr;
        Rigidbody* bodyB = nullptr;
        uint32_t serialA = 0, serialB = 0;  // order of joining; serialA < serialB
    };
    struct Point {
        Vector3 position;
        Vector3 normal;  // from b toward a
        float separation = 0;
    };
    // The points where one pair touches in one contact manifold (at most four).
    struct Contact {
        Touch pair;
        std::array<Point, 4> points;
        int count = 0;
        Vector3 velocityA, velocityB;
    };

    // After a step, with every trigger overlap and solid contact found in it
    // (in any order; the lists are sorted in place).
    void AfterStep(std::vector<Touch>& triggers, std::vector<Contact>& contacts);
    // A collider left the world: its overlaps end now, told now or, with
    // `hold`, at the next FlushHeldExits.
    void Forget(uint32_t serial, bool hold);
    // Sends the exits held back since the last flush.
    void FlushHeldExits();

    static uint64_t Key(uint32_t a, uint32_t b) { return (static_cast<uint64_t>(a) << 32) | b; }

private:
    struct Pair {
        uint64_t key = 0;
        Ref<Collider> a, b;
        Ref<Rigidbody> bodyA, bodyB;
    };
    enum class Phase { Enter, Stay, Exit };

    bool Live(uint64_t key) const;
    static void SendTrigger(const Pair& pair, Phase phase);

    std::vector<Pair> triggers_;      // sorted by key
    std::vector<uint64_t> contacts_;  // sorted
    // Kept for their capacity between steps.
    std::vector<Pair> next_, exits_, enters_, stays_;
    std::vector<uint64_t> keys_;
    std::vector<Pair> held_;  // exits waiting for the end of a teardown
};

}  // namespace sq
