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
// joined the world.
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
    // A collider left the world: its overlaps end now.
    void Forget(uint32_t serial);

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
};

}  // namespace sq
