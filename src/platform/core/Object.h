#pragma once

#include <cstdint>

namespace sq {

class Object;

namespace detail {
// The life record a weak handle points at. The object clears `target` when it
// dies; the record itself lives on while any handle still holds it, so a
// handle never touches freed memory. Single-threaded by design: the whole
// object world belongs to the main thread.
struct LifeRecord {
    Object* target;
    uint32_t holders;
};
LifeRecord* AcquireLifeRecord(Object* target);
void ReleaseLifeRecord(LifeRecord* record);
}  // namespace detail

// Base of everything that lives in the object world: game objects and
// components. Each has an instance identifier unique within the run.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    int32_t GetInstanceID() const { return instanceId_; }

    // The record weak handles share; holders take their own count on it.
    detail::LifeRecord* lifeRecord() const { return life_; }

    // Restarts identifier numbering; the engine does this when it boots so
    // that runs with the same inputs give the same identifiers.
    static void ResetInstanceIds();

    // Objects destroyed so far in the run. While it stands still no weak
    // handle's target has died and no life record was handed out again, so a
    // target found through a handle earlier is still that handle's.
    static uint64_t destroyedCount() { return destroyed_; }

private:
    static inline uint64_t destroyed_ = 0;

    int32_t instanceId_;
    detail::LifeRecord* life_;
};

}  // namespace sq
